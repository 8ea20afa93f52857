// The shared handle on the local Docker Engine client. Made once at start-up,
// shared by every Docker command at once, never changed afterwards.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "docker/engine_client.hpp"
#include "result.hpp"

class DockerManager {
 public:
  explicit DockerManager(std::shared_ptr<docker::engine_client> docker)
      : m_docker(std::move(docker)) {}

  // Prepares the engine client from the environment (DOCKER_HOST,
  // DOCKER_API_VERSION) without contacting the engine. Fails with the cause
  // when the client cannot be prepared.
  static result<std::shared_ptr<DockerManager>> make();
  static result<std::shared_ptr<DockerManager>> make(docker::engine_settings settings);

  // Any thread. The one client of all Docker commands; long work keeps a share.
  const std::shared_ptr<docker::engine_client>& docker() const { return m_docker; }

  // The body of the engine's ping answer, or "Docker is not running: {e}".
  boost::asio::awaitable<result<std::string>> ping() const;

 private:
  std::shared_ptr<docker::engine_client> m_docker;
};
