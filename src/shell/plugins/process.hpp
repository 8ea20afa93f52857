// Process control for the page: exit with a code, restart.
#pragma once

#include <string>
#include <vector>

#include "shell/core/plugin.hpp"

namespace shell::plugins {

// The OS body (process_linux.cpp, process_windows.cpp): replaces the running
// program by a fresh start of `executable` with `args` (the first is the
// program name). Answers only when that fails.
status restart_process(const std::string& executable, const std::vector<std::string>& args);

// The arguments the process was started with, the program name first.
std::vector<std::string> own_arguments();

// "exit" {code}: ends the event loop, and with it the process, with the
// code; "restart". The executable's path is taken now, before an update can
// replace the file.
shell::plugin process_plugin(std::string executable);

}  // namespace shell::plugins
