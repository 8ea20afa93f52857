#include "lib/test_commands.hpp"

#include <nlohmann/json.hpp>

#include "shell/plugins/resources.hpp"

shell::command_row shell_handles_command() {
  return shell::sync_command(
      "test_shell_handles",
      [](const shell::invocation&, shell::app_handle& app) -> result<shell::json_text> {
        nlohmann::ordered_json counts = {
            {"resources", shell::plugins::resources_of(app).size()},
            {"listeners", app.events().size()},
        };
        return shell::json_value(counts);
      });
}
