#include "shell/gtk/gtk_window.hpp"

namespace shell::gtk {

gtk_window::gtk_window(std::string label, main_thread& main, GtkWidget* toplevel,
                       WebKitWebView* view)
    : m_label(std::move(label)),
      m_main(main),
      m_toplevel(toplevel),
      m_view(view),
      m_queue(main, [this](const std::string& script) { evaluate_now(script); }) {}

gtk_window::~gtk_window() = default;

void gtk_window::forget_widgets() {
  m_toplevel = nullptr;
  m_view = nullptr;
}

void gtk_window::evaluate_now(const std::string& script) {
  if (!m_view) return;
  webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void gtk_window::eval(std::string script) {
  if (m_main.is_current()) {
    evaluate_now(script);
  } else {
    m_queue.push(std::move(script));
  }
}

status gtk_window::show() {
  if (!m_toplevel) return fail("window not found");
  gtk_widget_show(m_toplevel);
  return ok_status();
}

status gtk_window::hide() {
  if (!m_toplevel) return fail("window not found");
  gtk_widget_hide(m_toplevel);
  return ok_status();
}

status gtk_window::set_focus() {
  if (!m_toplevel) return fail("window not found");
  GdkWindow* gdk = gtk_widget_get_window(m_toplevel);
  const bool minimised = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
  if (gtk_widget_get_visible(m_toplevel) && !minimised) {
    gtk_window_present(GTK_WINDOW(m_toplevel));
    if (m_view) gtk_widget_grab_focus(GTK_WIDGET(m_view));
  }
  return ok_status();
}

status gtk_window::close() {
  if (!m_toplevel) return fail("window not found");
  gtk_widget_destroy(m_toplevel);
  return ok_status();
}

bool gtk_window::is_visible() const { return m_toplevel && gtk_widget_get_visible(m_toplevel); }

}  // namespace shell::gtk
