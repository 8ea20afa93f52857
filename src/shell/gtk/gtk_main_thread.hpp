// The GTK main loop as the shell's main thread.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/core/main_thread.hpp"

namespace shell::gtk {

// Every task goes through an idle source of the default main context, also
// while no loop runs (before the loop starts, the tasks wait for it), so a
// task never runs on the thread that posts it. Once the loop has ended and
// close() was called, tasks are no longer run: they wait, unrun, until
// discard() destroys them on the main thread.
class gtk_main_thread : public main_thread, public std::enable_shared_from_this<gtk_main_thread> {
 public:
  // Must be made on the thread that runs the GTK main loop; marks it as the
  // one thread of GTK and WebKit calls (ui_thread_check.hpp).
  gtk_main_thread();
  void post(task work) override;
  bool is_current() const override;

  // Main thread, once the loop has ended: later tasks are kept, not run.
  void close();
  // Main thread, once nothing posts any more: destroys the tasks kept.
  void discard();

 private:
  static int run_queued(void* data);
  void run_all();

  std::thread::id m_id;
  std::mutex m_mutex;
  std::deque<task> m_queue;  // guarded by m_mutex
  bool m_scheduled = false;  // an idle source is attached; guarded by m_mutex
  bool m_closed = false;     // guarded by m_mutex
};

}  // namespace shell::gtk
