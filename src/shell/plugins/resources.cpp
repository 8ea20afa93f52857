#include "shell/plugins/resources.hpp"

#include "shell/core/command_args.hpp"

namespace shell::plugins {

std::uint32_t resource_table::add(std::shared_ptr<resource> object) {
  std::lock_guard lock(m_mutex);
  const std::uint32_t id = m_next++;
  m_objects.emplace(id, std::move(object));
  return id;
}

bool resource_table::close(std::uint32_t id) {
  std::shared_ptr<resource> released;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(id);
    if (it == m_objects.end()) return false;
    released = std::move(it->second);
    m_objects.erase(it);
  }
  return true;  // `released` goes here, outside the lock
}

std::size_t resource_table::size() const {
  std::lock_guard lock(m_mutex);
  return m_objects.size();
}

resource_table& resources_of(const shell::app_handle& app) { return app.state<resource_table>(); }

shell::plugin resources_plugin() {
  shell::plugin p;
  p.name = "resources";
  p.setup = [](shell::app_handle& app) -> status {
    app.state().manage(std::make_shared<resource_table>());
    return ok_status();
  };
  p.commands.push_back(shell::sync_command(
      "close",
      [](const shell::invocation& call, shell::app_handle& app) -> result<shell::json_text> {
        auto rid = shell::arg_integer(call, "rid");
        if (!rid) return std::move(rid).take_failure();
        if (*rid < 0 || !resources_of(app).close(static_cast<std::uint32_t>(*rid))) {
          return fail("resource id " + std::to_string(*rid) + " is invalid");
        }
        return shell::json_null();
      }));
  return p;
}

}  // namespace shell::plugins
