#include "shell/gtk/gtk_window.hpp"

#include "shell/core/ui_thread_check.hpp"
#include "shell/gtk/glib_ptr.hpp"

namespace shell::gtk {

gtk_window::gtk_window(std::string label, main_thread& main, GtkWidget* toplevel,
                       WebKitWebView* view)
    : m_label(std::move(label)),
      m_main(main),
      m_toplevel(toplevel),
      m_view(view),
      m_queue(main, [this](script_batch& batch, std::function<void()> finished) {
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

// The page gets at most one batch per frame of this many microseconds: a
// flood of lines costs it one evaluation per frame, with many lines.
constexpr gint64 frame_us = 16'000;

struct batch_in_page {
  gint64 started;
  std::function<void()> finished;
};

gboolean next_batch(gpointer data) {
  std::unique_ptr<batch_in_page> batch(static_cast<batch_in_page*>(data));
  batch->finished();
  return G_SOURCE_REMOVE;
}

void batch_evaluated(GObject* view, GAsyncResult* outcome, gpointer data) {
  auto* batch = static_cast<batch_in_page*>(data);
  expect_ui_thread("gtk_window::batch_evaluated");
  // A failure inside the page is the page's; only the turn to the next batch
  // matters here: the value, if any, is released unread.
  gobject_ptr<JSCValue> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), outcome, nullptr));
  const gint64 rest = batch->started + frame_us - g_get_monotonic_time();
  if (rest > 1000) {
    g_timeout_add(static_cast<guint>(rest / 1000), next_batch, batch);
  } else {
    next_batch(batch);
  }
}

}  // namespace

void gtk_window::evaluate_batch(script_batch& batch, std::function<void()> finished) {
  expect_ui_thread("gtk_window::evaluate_batch");
  if (!m_view) {
    finished();
    return;
  }
  const std::string script = batch_script(batch);
  webkit_web_view_evaluate_javascript(
      m_view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      batch_evaluated, new batch_in_page{g_get_monotonic_time(), std::move(finished)});
}

void gtk_window::eval(std::string script) {
  if (m_main.is_current() && m_queue.idle()) {
    evaluate_now(script);
  } else {
    m_queue.push(std::move(script));
  }
}

void gtk_window::after_pushed(task work) {
  if (m_main.is_current() && m_queue.idle()) {
    work();
  } else {
    m_queue.push(std::move(work));
  }
}

void gtk_window::call(page_call call) {
  if (m_main.is_current() && m_queue.idle()) {
    evaluate_now(calls_script({&call, 1}));
  } else {
    m_queue.push(std::move(call));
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
