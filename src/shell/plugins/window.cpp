#include "shell/plugins/window.hpp"

#include "shell/core/command_args.hpp"

namespace shell::plugins {
namespace {

// The window named by `label`, else the calling window.
result<std::shared_ptr<window>> target(const invocation& call, const app_handle& app) {
  auto label = arg_optional_text(call, "label");
  if (!label) return std::move(label).take_failure();
  const std::string& name = label->has_value() ? **label : call.window_label;
  auto w = app.get_window(name);
  if (!w) return fail("window not found");
  return w;
}

using window_action = status (window::*)();

command_row action_row(std::string name, window_action action) {
  return sync_command(std::move(name),
                      [action](const invocation& call, app_handle& app) -> result<json_text> {
                        auto w = target(call, app);
                        if (!w) return std::move(w).take_failure();
                        auto done = ((**w).*action)();
                        if (!done) return std::move(done).take_failure();
                        return json_null();
                      });
}

}  // namespace

plugin window_plugin() {
  plugin p;
  p.name = "window";
  p.commands.push_back(action_row("show", &window::show));
  p.commands.push_back(action_row("hide", &window::hide));
  p.commands.push_back(action_row("set_focus", &window::set_focus));
  p.commands.push_back(action_row("close", &window::close));
  p.commands.push_back(
      sync_command("is_visible", [](const invocation& call, app_handle& app) -> result<json_text> {
        auto w = target(call, app);
        if (!w) return std::move(w).take_failure();
        return json_bool((*w)->is_visible());
      }));
  return p;
}

}  // namespace shell::plugins
