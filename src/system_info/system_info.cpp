#include "system_info/system_info.hpp"

#include <algorithm>

SystemInfo::SystemInfo(system_sources sources) : m_sources(std::move(sources)) {
  m_sources.processors->refresh();
}

std::shared_ptr<SystemInfo> SystemInfo::make() {
  return std::make_shared<SystemInfo>(platform_system_sources());
}

SystemOverview SystemInfo::snapshot(const docker_data_hint& hint) {
  std::lock_guard lock(m_mutex);
  const auto processors = m_sources.processors->refresh();
  const auto memory = m_sources.memory->read();

  SystemOverview overview;
  overview.network_type = network_type(m_sources.network->interface_names());
  overview.free_disk_space = disk_mib(docker_disk_free_bytes(m_sources.disks->list(), hint));
  for (const auto& p : processors) overview.cpu_info.push_back({p.brand, p.frequency_mhz, p.usage});
  const auto used = memory.total_bytes - std::min(memory.available_bytes, memory.total_bytes);
  overview.total_ram = memory_mib(memory.total_bytes);
  overview.used_ram = memory_mib(used);
  overview.os_name = m_sources.os_name;
  overview.system_name = m_sources.system_name;
  return overview;
}
