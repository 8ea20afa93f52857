#include "docker/running_jobs.hpp"

namespace docker {

std::uint64_t running_jobs::begin() {
  std::lock_guard lock(m_mutex);
  const std::uint64_t ticket = m_next++;
  m_runs.emplace(ticket, std::nullopt);
  return ticket;
}

bool running_jobs::created(std::uint64_t ticket, const std::string& id) {
  std::lock_guard lock(m_mutex);
  if (m_closed) return false;
  m_runs[ticket] = id;
  return true;
}

void running_jobs::end(std::uint64_t ticket) {
  std::lock_guard lock(m_mutex);
  m_runs.erase(ticket);
  m_changed.notify_all();
}

std::vector<std::string> running_jobs::close() {
  std::lock_guard lock(m_mutex);
  m_closed = true;
  std::vector<std::string> ids;
  for (const auto& [ticket, id] : m_runs) {
    if (id) ids.push_back(*id);
  }
  return ids;
}

bool running_jobs::wait_idle(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_until(lock, deadline, [this] { return m_runs.empty(); });
}

}  // namespace docker
