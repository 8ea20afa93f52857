#include "shell/core/event_hub.hpp"

#include <algorithm>

namespace shell {

std::uint32_t event_hub::listen(std::string event, std::string label) {
  std::lock_guard lock(m_mutex);
  const std::uint32_t id = m_next_id++;
  m_listeners.push_back({id, std::move(event), std::move(label)});
  return id;
}

void event_hub::unlisten(std::uint32_t id) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_listeners, [id](const listener& l) { return l.id == id; });
}

bool event_hub::is_listened(std::string_view event, std::string_view label) const {
  std::lock_guard lock(m_mutex);
  return std::any_of(m_listeners.begin(), m_listeners.end(),
                     [&](const listener& l) { return l.event == event && l.label == label; });
}

std::vector<std::string> event_hub::listening_windows(std::string_view event) const {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> labels;
  for (const auto& l : m_listeners) {
    if (l.event == event && std::find(labels.begin(), labels.end(), l.label) == labels.end()) {
      labels.push_back(l.label);
    }
  }
  return labels;
}

void event_hub::forget_window(std::string_view label) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_listeners, [label](const listener& l) { return l.label == label; });
}

std::size_t event_hub::size() const {
  std::lock_guard lock(m_mutex);
  return m_listeners.size();
}

}  // namespace shell
