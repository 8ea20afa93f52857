// The shared system-information reader, used behind its lock.
#pragma once

#include <memory>

class SystemInfo {
 public:
  // Makes the reader and reads memory and processors in full once.
  static std::shared_ptr<SystemInfo> make();
};
