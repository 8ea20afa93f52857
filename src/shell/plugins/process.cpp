#include "shell/plugins/process.hpp"

#include "shell/core/command_args.hpp"

namespace shell::plugins {

shell::plugin process_plugin(std::string executable) {
  shell::plugin p;
  p.name = "process";
  p.commands.push_back(shell::sync_command(
      "exit",
      [](const shell::invocation& call, shell::app_handle& app) -> result<shell::json_text> {
        auto code = shell::arg_integer(call, "code");
        if (!code) return std::move(code).take_failure();
        app.exit(static_cast<int>(*code));
        return shell::json_null();
      }));
  p.commands.push_back(shell::sync_command(
      "restart",
      [executable, args = own_arguments()](const shell::invocation&,
                                           shell::app_handle&) -> result<shell::json_text> {
        auto restarted = restart_process(executable, args);
        return std::move(restarted).take_failure();
      }));
  return p;
}

}  // namespace shell::plugins
