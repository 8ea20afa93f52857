#include "lib/shell_commands.hpp"

#include "app_util/push.hpp"
#include "config/env_config.hpp"
#include "lib/msix.hpp"

namespace {

result<shell::json_text> load_env_config(const shell::invocation&, shell::app_handle& app) {
  if (auto window = app_util::get_main_window(app)) {
    window->eval("window.config = " + env_config_json(app.state<EnvConfig>()));
  }
  return shell::json_null();
}

}  // namespace

std::vector<shell::command_row> shell_commands() {
  std::vector<shell::command_row> rows;
  rows.push_back(shell::sync_command("load_env_config", load_env_config));
  rows.push_back(shell::sync_command(
      "check_is_msix",
      [](const shell::invocation&, shell::app_handle&) -> result<shell::json_text> {
        return shell::json_bool(check_is_msix());
      }));
  return rows;
}
