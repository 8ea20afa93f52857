#include "shell/core/plugin.hpp"

namespace shell {

std::string plugin_command_name(const std::string& plugin, const std::string& command) {
  return "plugin:" + plugin + "|" + command;
}

}  // namespace shell
