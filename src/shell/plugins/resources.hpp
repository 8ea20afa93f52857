// Handles that the page holds on native objects (an update, a tray icon, an
// image), by numeric id. Closing a handle releases the object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "shell/core/plugin.hpp"

namespace shell::plugins {

struct resource {
  virtual ~resource() = default;
};

// An RGBA image, four bytes a pixel, rows top to bottom.
struct image_resource : resource {
  image_resource(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> pixels)
      : width(w), height(h), rgba(std::move(pixels)) {}
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::uint8_t> rgba;
};

class resource_table {
 public:
  // Any thread.
  std::uint32_t add(std::shared_ptr<resource> object);
  // Any thread. The object, or nullptr when the id is unknown or of another
  // kind.
  template <class T>
  std::shared_ptr<T> get(std::uint32_t id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  // Any thread. Forgets the handle; the object goes when its last user lets
  // go. Answers false for an unknown id.
  bool close(std::uint32_t id);
  // Any thread. How many handles are open.
  std::size_t size() const;

 private:
  mutable std::mutex m_mutex;
  std::map<std::uint32_t, std::shared_ptr<resource>> m_objects;
  std::uint32_t m_next = 1;
};

// The table in the application's shared state; registered by the resources
// plug-in, which start-up installs before the plug-ins that hand out handles.
resource_table& resources_of(const shell::app_handle& app);

// "close" {rid}.
shell::plugin resources_plugin();

}  // namespace shell::plugins
