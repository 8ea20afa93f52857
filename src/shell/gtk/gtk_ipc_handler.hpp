// The page's calls: the script message handler of a window's web view, which
// takes a message only from the application's own page (ipc_accept.hpp),
// routes it and returns the answer to the page.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/core/app_handle.hpp"
#include "shell/core/command_router.hpp"
#include "shell/gtk/gtk_window.hpp"

namespace shell::gtk {

// The name under which the bridge script reaches the handler.
inline constexpr const char* ipc_handler_name = "zeva_ipc";

// A fresh per-launch token: 32 hexadecimal digits from the system's source of
// randomness.
std::string new_ipc_token();

// Where one window's calls go; stays in place while the event loop runs.
struct ipc_endpoint {
  app_handle& app;
  const command_router& router;
  const std::string& token;
  std::shared_ptr<gtk_window> window;
};

// Main thread, before the view loads its page. Registers the handler with a
// window's content manager; fails when WebKit refuses it.
status register_ipc_handler(WebKitUserContentManager* content);
// Main thread. Routes what the registered handler receives to `endpoint`.
void connect_ipc_handler(WebKitUserContentManager* content, ipc_endpoint& endpoint);

}  // namespace shell::gtk
