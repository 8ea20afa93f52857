// Start at sign-in: the page reads and switches whether the program starts
// when the user signs in; it is started with no arguments.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/core/plugin.hpp"

namespace shell::plugins {

// The XDG autostart entry for the executable.
std::string autostart_entry(std::string_view name, std::string_view executable);
// The executable as one quoted argument of an Exec key: backslash, quotation
// mark, backtick and dollar escaped inside double quotes, "%" doubled, then
// the string escapes of the file format applied.
std::string desktop_exec_quote(std::string_view executable);

// Where the switch lives and what it starts.
struct autostart_target {
  std::string name;                 // "Zeva AI"
  std::string executable;           // full path
  std::filesystem::path directory;  // Linux: $XDG_CONFIG_HOME/autostart
};

// The OS bodies (autostart_linux.cpp, autostart_windows.cpp).
result<bool> autostart_is_enabled(const autostart_target& target);
status autostart_enable(const autostart_target& target);
status autostart_disable(const autostart_target& target);
// The folder of the user's autostart entries.
std::filesystem::path default_autostart_directory();

// "is_enabled", "enable", "disable".
shell::plugin autostart_plugin(autostart_target target);

}  // namespace shell::plugins
