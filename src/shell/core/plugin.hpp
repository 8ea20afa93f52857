// A plug-in of the shell: a named group of commands the page calls as
// "plugin:{name}|{command}", a set-up step run when the application is built,
// and scripts placed in every page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "result.hpp"
#include "shell/core/app_handle.hpp"
#include "shell/core/command_router.hpp"

namespace shell {

struct plugin {
  std::string name;
  // Rows named by the bare command ("show"); the router files them under
  // "plugin:{name}|{command}".
  std::vector<command_row> commands;
  // Runs once on the main thread when the application is built; a failure
  // stops start-up.
  std::function<status(app_handle&)> setup;
  // Scripts placed at document start in every page and frame.
  std::vector<std::string> page_scripts;
};

// "plugin:{plugin}|{command}"
std::string plugin_command_name(const std::string& plugin, const std::string& command);

// Files the plug-in's commands under their full names; fails at the first
// name the router already holds.
status add_plugin_commands(command_router& router, const plugin& p);

}  // namespace shell
