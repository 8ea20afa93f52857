// Scripts handed over by other threads, waiting for the main thread. One
// drain task is posted when the queue turns non-empty, so a burst of pushes
// costs one wake-up of the event loop. The drain hands the scripts over in
// batches of at most `max_batch`, in the order they were pushed, and hands
// over the next batch only once the page has run the previous one: a burst
// never floods the page, which keeps serving its own timers and input.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "shell/core/main_thread.hpp"

namespace shell {

class script_queue {
 public:
  // Evaluates the batch; calls `finished` on the main thread once the page
  // has run it (or at once when there is no page).
  using evaluate_fn =
      std::function<void(std::vector<std::string>& batch, std::function<void()> finished)>;
  static constexpr std::size_t max_batch = 256;

  // `evaluate` runs on the main thread with each batch, in order.
  script_queue(main_thread& main, evaluate_fn evaluate);

  // Any thread; never waits for the main thread.
  void push(std::string script);

 private:
  void drain();

  main_thread& m_main;
  evaluate_fn m_evaluate;
  std::mutex m_mutex;
  std::vector<std::string> m_pending;
  // A drain is posted or a batch is in the page.
  bool m_busy = false;
};

}  // namespace shell
