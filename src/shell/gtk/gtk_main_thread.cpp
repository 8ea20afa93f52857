#include "shell/gtk/gtk_main_thread.hpp"

#include <glib.h>

namespace shell::gtk {
namespace {

gboolean run_task(gpointer data) {
  (*static_cast<task*>(data))();
  return G_SOURCE_REMOVE;
}

void free_task(gpointer data) { delete static_cast<task*>(data); }

}  // namespace

gtk_main_thread::gtk_main_thread() : m_id(std::this_thread::get_id()) {}

void gtk_main_thread::post(task work) {
  auto* held = new task(std::move(work));
  if (is_current()) {
    // Never inside the caller: a task posted from the main thread runs on a
    // later turn of the loop, after what is already queued.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, held, free_task);
  } else {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, held, free_task);
  }
}

bool gtk_main_thread::is_current() const { return std::this_thread::get_id() == m_id; }

}  // namespace shell::gtk
