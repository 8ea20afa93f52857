#include "shell/gtk/gtk_main_thread.hpp"

#include <glib.h>

#include "shell/core/ui_thread_check.hpp"

namespace shell::gtk {
namespace {

void free_owner(gpointer data) { delete static_cast<std::weak_ptr<gtk_main_thread>*>(data); }

}  // namespace

gtk_main_thread::gtk_main_thread() : m_id(std::this_thread::get_id()) { mark_ui_thread(); }

int gtk_main_thread::run_queued(void* data) {
  if (auto owner = static_cast<std::weak_ptr<gtk_main_thread>*>(data)->lock()) owner->run_all();
  return G_SOURCE_REMOVE;
}

void gtk_main_thread::run_all() {
  std::deque<task> batch;
  {
    std::lock_guard lock(m_mutex);
    m_scheduled = false;
    if (m_closed) return;
    batch.swap(m_queue);
  }
  // Tasks posted while these run wait for the next turn of the loop.
  for (auto& work : batch) work();
}

void gtk_main_thread::post(task work) {
  std::lock_guard lock(m_mutex);
  m_queue.push_back(std::move(work));
  if (m_scheduled || m_closed) return;
  m_scheduled = true;
  // Attaching a source to the default context is safe from any thread and
  // wakes the loop; the source never runs in here.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_queued,
                  new std::weak_ptr<gtk_main_thread>(weak_from_this()), free_owner);
}

bool gtk_main_thread::is_current() const { return std::this_thread::get_id() == m_id; }

void gtk_main_thread::close() {
  std::lock_guard lock(m_mutex);
  m_closed = true;
}

void gtk_main_thread::discard() {
  expect_ui_thread("gtk_main_thread::discard");
  for (;;) {
    std::deque<task> kept;
    {
      std::lock_guard lock(m_mutex);
      kept.swap(m_queue);
    }
    if (kept.empty()) return;
    // Destroying a task may post again (a reply released on this thread).
  }
}

}  // namespace shell::gtk
