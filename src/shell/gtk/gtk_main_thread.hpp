// The GTK main loop as the shell's main thread.
#pragma once

#include <thread>

#include "shell/core/main_thread.hpp"

namespace shell::gtk {

class gtk_main_thread : public main_thread {
 public:
  // Must be made on the thread that runs the GTK main loop.
  gtk_main_thread();
  void post(task work) override;
  bool is_current() const override;

 private:
  std::thread::id m_id;
};

}  // namespace shell::gtk
