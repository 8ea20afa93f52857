#include "shell/gtk/gtk_window.hpp"

#include "shell/core/ui_thread_check.hpp"

namespace shell::gtk {

gtk_window::gtk_window(std::string label, main_thread& main, GtkWidget* toplevel,
                       WebKitWebView* view)
    : m_label(std::move(label)),
      m_main(main),
      m_toplevel(toplevel),
      m_view(view),
      m_queue(main, [this](std::vector<std::string>& batch, std::function<void()> finished) {
        evaluate_batch(batch, std::move(finished));
      }) {}

gtk_window::~gtk_window() = default;

void gtk_window::forget_widgets() {
  m_toplevel = nullptr;
  m_view = nullptr;
}

void gtk_window::evaluate_now(const std::string& script) {
  expect_ui_thread("gtk_window::evaluate_now");
  if (!m_view) return;
  webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

namespace {

void batch_evaluated(GObject* view, GAsyncResult* outcome, gpointer data) {
  expect_ui_thread("gtk_window::batch_evaluated");
  std::unique_ptr<std::function<void()>> finished(static_cast<std::function<void()>*>(data));
  // A failure inside the page is the page's; only the turn to the next batch
  // matters here.
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), outcome, nullptr)) {
    g_object_unref(value);
  }
  (*finished)();
}

}  // namespace

void gtk_window::evaluate_batch(std::vector<std::string>& batch, std::function<void()> finished) {
  expect_ui_thread("gtk_window::evaluate_batch");
  if (!m_view) {
    finished();
    return;
  }
  // One evaluation for the batch; each script keeps its own failure to itself,
  // as it would when evaluated alone.
  std::size_t size = 0;
  for (const auto& script : batch) size += script.size() + 20;
  std::string joined;
  joined.reserve(size);
  for (const auto& script : batch) {
    joined += "try{\n";
    joined += script;
    joined += "\n}catch(e){}\n";
  }
  joined += "undefined";
  webkit_web_view_evaluate_javascript(m_view, joined.data(), static_cast<gssize>(joined.size()),
                                      nullptr, nullptr, nullptr, batch_evaluated,
                                      new std::function<void()>(std::move(finished)));
}

void gtk_window::eval(std::string script) {
  if (m_main.is_current()) {
    evaluate_now(script);
  } else {
    m_queue.push(std::move(script));
  }
}

status gtk_window::show() {
  expect_ui_thread("gtk_window::show");
  if (!m_toplevel) return fail("window not found");
  gtk_widget_show(m_toplevel);
  return ok_status();
}

status gtk_window::hide() {
  expect_ui_thread("gtk_window::hide");
  if (!m_toplevel) return fail("window not found");
  gtk_widget_hide(m_toplevel);
  return ok_status();
}

status gtk_window::set_focus() {
  expect_ui_thread("gtk_window::set_focus");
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
  expect_ui_thread("gtk_window::close");
  if (!m_toplevel) return fail("window not found");
  gtk_widget_destroy(m_toplevel);
  return ok_status();
}

bool gtk_window::is_visible() const {
  expect_ui_thread("gtk_window::is_visible");
  return m_toplevel && gtk_widget_get_visible(m_toplevel);
}

}  // namespace shell::gtk
