// Scripts handed over by other threads, waiting for the main thread. One
// drain task is posted when the queue turns non-empty, so a burst of pushes
// costs one wake-up of the event loop, and the scripts keep the order in which
// they were handed over.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "shell/core/main_thread.hpp"

namespace shell {

class script_queue {
 public:
  using evaluate_fn = std::function<void(const std::string& script)>;

  // `evaluate` runs on the main thread, once per script, in order.
  script_queue(main_thread& main, evaluate_fn evaluate);

  // Any thread; never waits for the main thread.
  void push(std::string script);

 private:
  void drain();

  main_thread& m_main;
  evaluate_fn m_evaluate;
  std::mutex m_mutex;
  std::vector<std::string> m_pending;
  bool m_drain_posted = false;
};

}  // namespace shell
