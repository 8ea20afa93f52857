// The widgets of one window: a toplevel holding a web view of the shared
// context, with the bridge and the page scripts at document start and the
// IPC handler registered.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "result.hpp"
#include "shell/core/window_config.hpp"

namespace shell::gtk {

struct window_widgets {
  GtkWidget* toplevel;
  WebKitWebView* view;
};

struct view_options {
  // This launch's token, which the bridge script carries.
  const std::string& token;
  // Placed at document start in the top document of every page.
  const std::vector<std::string>& page_scripts;
  bool developer_tools;
  // Whether a WebDriver session drives the view.
  bool automated;
};

// Main thread. The toplevel is made hidden and loads nothing yet.
result<window_widgets> make_window_widgets(WebKitWebContext* context, const window_config& config,
                                           const view_options& options);

}  // namespace shell::gtk
