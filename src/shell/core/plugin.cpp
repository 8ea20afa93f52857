#include "shell/core/plugin.hpp"

namespace shell {

std::string plugin_command_name(const std::string& plugin, const std::string& command) {
  return "plugin:" + plugin + "|" + command;
}

status add_plugin_commands(command_router& router, const plugin& p) {
  for (const auto& row : p.commands) {
    command_row named = row;
    named.name = plugin_command_name(p.name, row.name);
    if (auto added = router.add(std::move(named)); !added) return added;
  }
  return ok_status();
}

}  // namespace shell
