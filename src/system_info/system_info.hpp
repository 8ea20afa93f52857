// The shared system-information reader, used behind its lock.
#pragma once

#include <memory>
#include <mutex>

#include "system_info/free_disk.hpp"
#include "system_info/sources.hpp"
#include "system_info/system_overview.hpp"

class SystemInfo {
 public:
  // Takes the readers and refreshes the processors once, so that the first
  // overview's load covers the time since then.
  explicit SystemInfo(system_sources sources);

  // The reader of the running machine.
  static std::shared_ptr<SystemInfo> make();

  // Any thread; callers take turns. Refreshes memory and processor load and
  // lists the disks and network interfaces afresh.
  SystemOverview snapshot(const docker_data_hint& hint);

 private:
  std::mutex m_mutex;
  system_sources m_sources;
};
