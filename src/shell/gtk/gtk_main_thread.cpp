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
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, new task(std::move(work)),
                             free_task);
}

bool gtk_main_thread::is_current() const { return std::this_thread::get_id() == m_id; }

}  // namespace shell::gtk
