#include "shell/gtk/gtk_window_widgets.hpp"

#include "shell/core/ipc_message.hpp"
#include "shell/core/page_origin.hpp"
#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/gtk_ipc_handler.hpp"

namespace shell::gtk {
namespace {

using user_script_ptr = glib_ptr<WebKitUserScript, webkit_user_script_unref>;

void add_top_frame_script(WebKitUserContentManager* content, const std::string& text,
                          const gchar* const* allowed) {
  user_script_ptr script(webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                allowed, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace

result<window_widgets> make_window_widgets(WebKitWebContext* context, const window_config& config,
                                           const view_options& options) {
  gobject_ptr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The bridge only in documents of the page origin's host (the view goes
  // nowhere else, and calls from any other port are refused).
  const std::string own_pages = page_pattern();
  const gchar* const allowed[] = {own_pages.c_str(), nullptr};
  add_top_frame_script(content.get(), bridge_script(options.token, ipc_handler_name), allowed);
  for (const auto& text : options.page_scripts) add_top_frame_script(content.get(), text, nullptr);
  if (auto registered = register_ipc_handler(content.get()); !registered)
    return std::move(registered).take_failure();

  gobject_ptr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), options.developer_tools);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(),
                                                              options.developer_tools);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content.get(),
      "settings", settings.get(), "is-controlled-by-automation", options.automated, nullptr));
  const GdkRGBA white{1.0, 1.0, 1.0, 1.0};
  webkit_web_view_set_background_color(view, &white);

  GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(toplevel), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(toplevel), config.width, config.height);
  gtk_widget_set_size_request(toplevel, config.resizable ? -1 : config.width,
                              config.resizable ? -1 : config.height);
  gtk_window_set_resizable(GTK_WINDOW(toplevel), config.resizable);
  gtk_container_add(GTK_CONTAINER(toplevel), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  return window_widgets{toplevel, view};
}

}  // namespace shell::gtk
