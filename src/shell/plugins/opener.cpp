#include "shell/plugins/opener.hpp"

#include "shell/core/command_args.hpp"

namespace shell::plugins {

shell::plugin opener_plugin(shell::url_scope scope) {
  shell::plugin p;
  p.name = "opener";
  p.commands.push_back(shell::async_command(
      "open_url",
      [scope](shell::invocation call,
              shell::app_handle&) -> boost::asio::awaitable<result<shell::json_text>> {
        auto url = shell::arg_text(call, "url");
        if (!url) co_return std::move(url).take_failure();
        if (!shell::url_allowed(scope, *url)) co_return fail("Not allowed to open url " + *url);
        auto opened = open_with_default_handler(*url);
        if (!opened) co_return std::move(opened).take_failure();
        co_return shell::json_null();
      }));
  return p;
}

}  // namespace shell::plugins
