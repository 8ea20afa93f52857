// Scripts and page calls handed over by other threads, waiting for the main
// thread. One drain task is posted when the queue turns non-empty, so a burst
// of pushes costs one wake-up of the event loop. The drain hands the page one
// batch at a time, in the order things were pushed: a script of its own, or
// a run of calls made by one script. The next batch goes only once the page
// has run the previous one, so a burst never floods the page, which keeps
// serving its own timers and input.
//
// The queue is bounded in items and bytes. When a push finds it full, the
// oldest calls that may be dropped (log and status lines) make room; the
// next batch begins with one call per function saying how many of its lines
// were left out. Scripts and calls that may not be dropped always wait their
// turn.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/main_thread.hpp"
#include "shell/core/page_call.hpp"

namespace shell {

struct script_queue_limits {
  // Waiting in the queue at most (calls that may not be dropped aside).
  std::size_t max_items = 2000;
  std::size_t max_bytes = std::size_t{2} << 20;
  // In one batch at most (at least one item, whatever its size).
  std::size_t batch_items = 500;
  std::size_t batch_bytes = std::size_t{512} << 10;
};

// One evaluation for the page: `script` when it is a script of its own,
// else `calls`. A batch that holds `work` instead is no evaluation: the drain
// runs it on the main thread in its turn.
struct script_batch {
  std::string script;
  std::vector<page_call> calls;
  task work;
};

// The script that runs the batch in the page.
std::string batch_script(const script_batch& batch);

// The text of the call that stands for `count` left-out lines.
std::string left_out_text(std::size_t count);

class script_queue {
 public:
  // Evaluates the batch; calls `finished` on the main thread once the page
  // has run it (or at once when there is no page).
  using evaluate_fn = std::function<void(script_batch& batch, std::function<void()> finished)>;

  // `evaluate` runs on the main thread with each batch, in order.
  script_queue(main_thread& main, evaluate_fn evaluate, script_queue_limits limits = {});

  // Any thread; never waits for the main thread.
  void push(std::string script);
  void push(page_call call);
  // Work for the main thread that must come after what was pushed before it
  // (an answer to the page, which must follow the lines that led to it).
  void push(task work);

  // Nothing waits and no batch is in the page: a script of the main thread
  // may go to the page at once without passing anything pushed before it.
  bool idle() const;

 private:
  struct item {
    std::string script;
    page_call call;
    task work;
    bool is_script = false;
    bool is_work = false;
    std::size_t bytes() const { return is_script ? script.size() : call.argument.size(); }
    bool droppable() const { return !is_script && !is_work && call.droppable; }
  };
  struct left_out {
    std::string_view function;
    std::size_t count = 0;
  };

  void add(item entry);
  void make_room(std::size_t bytes);
  void drain();
  script_batch take();

  main_thread& m_main;
  evaluate_fn m_evaluate;
  script_queue_limits m_limits;
  mutable std::mutex m_mutex;
  std::deque<item> m_pending;
  std::size_t m_bytes = 0;
  std::size_t m_droppable = 0;
  std::vector<left_out> m_left_out;
  // A drain is posted or a batch is in the page.
  bool m_busy = false;
};

}  // namespace shell
