// The shared handle on the local Docker Engine client.
#pragma once

#include <memory>

#include "result.hpp"

class DockerManager {
 public:
  // Prepares the engine client without contacting the engine. Fails with the
  // cause when the client cannot be prepared.
  static result<std::shared_ptr<DockerManager>> make();
};
