// App events: which page listens for which event, so that the native side
// can ask whether anyone listens (a window's close request, for one).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class event_hub {
 public:
  // Any thread. Records a listener of `event` in the window `label`; answers
  // its id, unique for the life of the hub.
  std::uint32_t listen(std::string event, std::string label);
  // Any thread. Forgets the listener; an unknown id is no error.
  void unlisten(std::uint32_t id);
  // Any thread. Whether any page of the window `label` listens for `event`.
  bool is_listened(std::string_view event, std::string_view label) const;
  // Any thread. The labels of the windows that listen for `event`, each once.
  std::vector<std::string> listening_windows(std::string_view event) const;
  // Any thread. Forgets every listener of the window `label`: its page has
  // gone (a reload), and the next one registers its own.
  void forget_window(std::string_view label);
  // Any thread. How many listeners are recorded.
  std::size_t size() const;

 private:
  struct listener {
    std::uint32_t id;
    std::string event;
    std::string label;
  };
  mutable std::mutex m_mutex;
  std::vector<listener> m_listeners;
  std::uint32_t m_next_id = 1;
};

}  // namespace shell
