#include "shell/plugins/app.hpp"

namespace shell::plugins {
namespace {

shell::command_row text_row(std::string name, std::string value) {
  return shell::sync_command(
      std::move(name),
      [value](const shell::invocation&, shell::app_handle&) -> result<shell::json_text> {
        return shell::json_string(value);
      });
}

}  // namespace

shell::plugin app_plugin(app_identity identity) {
  shell::plugin p;
  p.name = "app";
  p.commands.push_back(text_row("name", identity.name));
  p.commands.push_back(text_row("version", identity.version));
  p.commands.push_back(text_row("identifier", identity.identifier));
  p.commands.push_back(shell::sync_command(
      "default_window_icon",
      [](const shell::invocation&, shell::app_handle& app) -> result<shell::json_text> {
        auto id = resources_of(app).add(std::make_shared<image_resource>(default_window_icon()));
        return shell::json_value(id);
      }));
  return p;
}

}  // namespace shell::plugins
