// The GTK 3 / WebKitGTK backend of the shell: opens the windows of the
// application context on one web context and runs the event loop. Each
// concern has a file of its own: the web context and its asset scheme
// (gtk_web_context, gtk_asset_scheme), a window's widgets
// (gtk_window_widgets), the page's calls (gtk_ipc_handler), where a view may
// go (gtk_navigation_policy) and the WebDriver session (gtk_automation).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "shell/core/app_handle.hpp"
#include "shell/core/asset_table.hpp"
#include "shell/core/command_router.hpp"
#include "shell/core/window_config.hpp"

namespace shell::gtk {

struct app_config {
  std::vector<window_config> windows;
  const asset_table* assets = nullptr;
  // Test automation only: a folder whose files are served in place of the
  // table's; empty: the table.
  std::string page_folder;
  // The Content-Security-Policy of the page's HTML documents, from the
  // document's asset path and text; unset: none.
  std::function<std::string(std::string_view path, std::string_view document)> document_policy;
  // Scripts placed at document start in the top document of every page (no
  // sub-frame gets them, as none gets the command bridge).
  std::vector<std::string> page_scripts;
  // Where the web view keeps local storage and caches.
  std::string data_directory;
  std::string cache_directory;
  bool developer_tools = false;
  // Lets WebKitWebDriver drive the main window; only behind the test flag.
  bool automation = false;
  // A window created hidden that its page has not shown within this time is
  // shown by the shell (zero: never).
  std::chrono::milliseconds show_deadline{0};
  std::string application_name;
  std::string application_version;
};

class backend;

class gtk_app {
 public:
  // Main thread, after gtk_init.
  gtk_app(app_handle& app, const command_router& router, app_config config);
  ~gtk_app();

  // Opens the configured windows (each created hidden when so declared) and
  // registers them with the application handle.
  status open_windows();
  // Runs the event loop until exit() is called or the last window is closed;
  // answers the exit status.
  int run();
  // Main thread. Ends the event loop with that status.
  void exit(int code);
  // Main thread, once the loop has ended: the windows leave the screen at
  // once, while the rest of the quit runs.
  void hide_windows();

 private:
  std::unique_ptr<backend> m_backend;
};

}  // namespace shell::gtk
