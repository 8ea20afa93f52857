// The table of named commands that a page can call, and the dispatch of one
// call: synchronous bodies run on the calling (main) thread, asynchronous ones
// as one task each on the worker pool, and deferred ones start on the main
// thread and settle later, from the event loop.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <boost/asio/awaitable.hpp>

#include "result.hpp"
#include "shell/core/app_handle.hpp"
#include "shell/core/invocation.hpp"
#include "shell/core/json_text.hpp"

namespace shell {

using sync_body = std::function<result<json_text>(const invocation&, app_handle&)>;
using async_body =
    std::function<boost::asio::awaitable<result<json_text>>(invocation, app_handle&)>;
// Main thread. Starts the work and returns without waiting for it; the call's
// responder settles it later (a dialog that waits for the user).
using deferred_body = std::function<void(invocation, app_handle&)>;

struct command_row {
  std::string name;
  sync_body run_sync;          // set for a synchronous command
  async_body run_async;        // set for an asynchronous command
  deferred_body run_deferred;  // set for a deferred command
};

command_row sync_command(std::string name, sync_body body);
command_row async_command(std::string name, async_body body);
command_row deferred_command(std::string name, deferred_body body);

// Decides, before dispatch, whether a call may reach its command; answers the
// rejection text otherwise.
using access_check = std::function<status(const invocation&)>;

class command_router {
 public:
  // While the application is built. A second row of a name already filed
  // is refused, and the first one kept.
  status add(command_row row);
  void set_access_check(access_check check) { m_check = std::move(check); }

  // Main thread. Routes one call; the call always settles: unknown names are
  // rejected with "Command {name} not found".
  void dispatch(invocation call, app_handle& app) const;

  bool has(std::string_view name) const { return m_rows.count(std::string(name)) != 0; }

 private:
  std::unordered_map<std::string, command_row> m_rows;
  access_check m_check;
};

}  // namespace shell
