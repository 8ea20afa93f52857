#include "shell/plugins/autostart.hpp"

namespace shell::plugins {

std::string desktop_exec_quote(std::string_view executable) {
  std::string quoted = "\"";
  for (char c : executable) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The value as a whole is a string of the file format, whose own escape
  // character is the backslash.
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::string autostart_entry(std::string_view name, std::string_view executable) {
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=";
  entry += name;
  entry += "\nComment=";
  entry += name;
  entry += " at sign-in\nExec=";
  entry += desktop_exec_quote(executable);
  entry += "\nStartupNotify=false\nTerminal=false\n";
  return entry;
}

shell::plugin autostart_plugin(autostart_target target) {
  shell::plugin p;
  p.name = "autostart";
  p.commands.push_back(shell::sync_command(
      "is_enabled",
      [target](const shell::invocation&, shell::app_handle&) -> result<shell::json_text> {
        auto enabled = autostart_is_enabled(target);
        if (!enabled) return std::move(enabled).take_failure();
        return shell::json_bool(*enabled);
      }));
  p.commands.push_back(shell::sync_command(
      "enable", [target](const shell::invocation&, shell::app_handle&) -> result<shell::json_text> {
        auto done = autostart_enable(target);
        if (!done) return std::move(done).take_failure();
        return shell::json_null();
      }));
  p.commands.push_back(shell::sync_command(
      "disable",
      [target](const shell::invocation&, shell::app_handle&) -> result<shell::json_text> {
        auto done = autostart_disable(target);
        if (!done) return std::move(done).take_failure();
        return shell::json_null();
      }));
  return p;
}

}  // namespace shell::plugins
