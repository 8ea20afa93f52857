// The thread that owns the event loop, the windows and every evaluation of
// script in a page.
#pragma once

#include <functional>

namespace shell {

using task = std::function<void()>;

class main_thread {
 public:
  virtual ~main_thread() = default;
  // Any thread. Queues the task for the main thread and returns without
  // waiting; tasks handed over by one thread run in the order they were
  // handed over.
  virtual void post(task work) = 0;
  // Any thread. Whether the caller is the main thread.
  virtual bool is_current() const = 0;
};

}  // namespace shell
