#include "shell/gtk/gtk_app.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <iostream>
#include <utility>

#include "shell/core/folder_assets.hpp"
#include "shell/core/page_origin.hpp"
#include "shell/core/ui_thread_check.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/gtk_asset_scheme.hpp"
#include "shell/gtk/gtk_automation.hpp"
#include "shell/gtk/gtk_ipc_handler.hpp"
#include "shell/gtk/gtk_navigation_policy.hpp"
#include "shell/gtk/gtk_web_context.hpp"
#include "shell/gtk/gtk_window.hpp"
#include "shell/gtk/gtk_window_widgets.hpp"

namespace shell::gtk {
namespace {

constexpr const char* close_requested_event = "window://close-requested";

}  // namespace

struct window_binding;

class backend {
 public:
  backend(app_handle& app, const command_router& router, app_config config)
      : m_app(app), m_router(router), m_config(std::move(config)), m_token(new_ipc_token()) {}
  ~backend();

  status open_windows();
  status open_window(const window_config& config);
  int run() {
    gtk_main();
    return m_exit_code;
  }
  void exit(int code) {
    expect_ui_thread("the event loop's end");
    m_exit_code = code;
    gtk_main_quit();
  }

  app_handle& m_app;
  const command_router& m_router;
  app_config m_config;
  std::string m_token;
  asset_source m_assets;  // what the asset scheme serves, for the context's life
  automation_target m_automation;
  gobject_ptr<WebKitWebContext> m_context;  // released before what it serves
  std::vector<std::unique_ptr<window_binding>> m_bindings;
  int m_open_windows = 0;
  int m_exit_code = 0;
};

struct window_binding {
  backend* owner;
  ipc_endpoint ipc;
  // A window created hidden: whether it has been on screen, and the timer
  // that shows it if its page never does (0: none).
  bool mapped = false;
  guint show_deadline = 0;
};

backend::~backend() {
  for (const auto& binding : m_bindings) {
    if (binding->show_deadline != 0) g_source_remove(binding->show_deadline);
  }
}

namespace {

void on_map(GtkWidget*, gpointer data) { static_cast<window_binding*>(data)->mapped = true; }

// The last resort of a page that cannot start and could not say so: the
// window, blank or not, is shown rather than left off the screen.
gboolean on_show_deadline(gpointer data) {
  auto* binding = static_cast<window_binding*>(data);
  binding->show_deadline = 0;
  if (!binding->mapped) {
    std::cerr << "the page did not show the window \"" << binding->ipc.window->label()
              << "\" in time: the shell shows it" << std::endl;
    if (auto shown = binding->ipc.window->show(); !shown) std::cerr << shown.error() << std::endl;
  }
  return G_SOURCE_REMOVE;
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* binding = static_cast<window_binding*>(data);
  app_handle& app = binding->owner->m_app;
  if (app.events().is_listened(close_requested_event, binding->ipc.window->label())) {
    app.emit(close_requested_event, "null");
    return TRUE;
  }
  return FALSE;
}

// A new document in the window: the listeners the page before it recorded
// went with it (the page keeps its own callbacks, which a reload drops).
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* binding = static_cast<window_binding*>(data);
  binding->owner->m_app.events().forget_window(binding->ipc.window->label());
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* binding = static_cast<window_binding*>(data);
  backend& b = *binding->owner;
  if (binding->show_deadline != 0) g_source_remove(std::exchange(binding->show_deadline, 0));
  binding->ipc.window->forget_widgets();
  b.m_app.remove_window(binding->ipc.window->label());
  if (--b.m_open_windows == 0) b.exit(b.m_exit_code);
}

}  // namespace

status backend::open_windows() {
  expect_ui_thread("the windows' opening");
  if (!m_config.assets) return fail("no asset table");
  asset_lookup files = m_config.page_folder.empty() ? table_assets(*m_config.assets)
                                                    : folder_assets(m_config.page_folder);
  m_assets = {std::move(files), m_config.document_policy, &m_app.handoffs()};
  m_context = make_web_context(m_config.data_directory, m_config.cache_directory, m_assets);
  if (m_config.automation) {
    m_automation.application_name = m_config.application_name;
    allow_automation(m_context.get(), m_automation);
  }

  GtkSettings* gtk_settings = gtk_settings_get_default();
  if (gtk_settings) g_object_set(gtk_settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);

  for (const auto& config : m_config.windows) {
    if (auto opened = open_window(config); !opened) return opened;
  }
  return ok_status();
}

status backend::open_window(const window_config& config) {
  const bool automated = m_config.automation && config.label == "main";
  auto widgets =
      make_window_widgets(m_context.get(), config,
                          {m_token, m_config.page_scripts, m_config.developer_tools, automated});
  if (!widgets) return std::move(widgets).take_failure();
  auto [toplevel, view] = *widgets;

  auto window = std::make_shared<gtk_window>(config.label, m_app.main(), toplevel, view);
  auto binding =
      std::make_unique<window_binding>(window_binding{this, {m_app, m_router, m_token, window}});
  connect_ipc_handler(webkit_web_view_get_user_content_manager(view), binding->ipc);
  enforce_navigation_policy(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), binding.get());
  g_signal_connect(toplevel, "delete-event", G_CALLBACK(on_delete_event), binding.get());
  g_signal_connect(toplevel, "destroy", G_CALLBACK(on_destroy), binding.get());
  if (automated) m_automation.view = view;

  m_app.add_window(window);
  m_bindings.push_back(std::move(binding));
  ++m_open_windows;

  const std::string uri = std::string(page_origin()) + config.start_path;
  webkit_web_view_load_uri(view, uri.c_str());
  if (config.visible) {
    gtk_widget_show(toplevel);
  } else if (m_config.show_deadline.count() > 0) {
    window_binding* hidden = m_bindings.back().get();
    g_signal_connect(toplevel, "map", G_CALLBACK(on_map), hidden);
    hidden->show_deadline =
        g_timeout_add(static_cast<guint>(m_config.show_deadline.count()), on_show_deadline, hidden);
  }
  return ok_status();
}

gtk_app::gtk_app(app_handle& app, const command_router& router, app_config config)
    : m_backend(std::make_unique<backend>(app, router, std::move(config))) {}

gtk_app::~gtk_app() = default;

status gtk_app::open_windows() { return m_backend->open_windows(); }
int gtk_app::run() { return m_backend->run(); }
void gtk_app::exit(int code) { m_backend->exit(code); }

void gtk_app::hide_windows() {
  expect_ui_thread("the windows' hiding");
  for (const auto& binding : m_backend->m_bindings) {
    if (GtkWidget* toplevel = binding->ipc.window->toplevel()) gtk_widget_hide(toplevel);
  }
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
}

}  // namespace shell::gtk
