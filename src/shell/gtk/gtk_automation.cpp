#include "shell/gtk/gtk_automation.hpp"

#include "shell/gtk/glib_ptr.hpp"

namespace shell::gtk {
namespace {

using application_info_ptr = glib_ptr<WebKitApplicationInfo, webkit_application_info_unref>;

WebKitWebView* on_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<automation_target*>(data)->view;
}

void on_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* target = static_cast<automation_target*>(data);
  application_info_ptr info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), target->application_name.c_str());
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_view), target);
}

}  // namespace

void allow_automation(WebKitWebContext* context, automation_target& target) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_started), &target);
}

}  // namespace shell::gtk
