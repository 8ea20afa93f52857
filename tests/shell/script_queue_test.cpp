#include "shell/core/script_queue.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

namespace {

// A main thread that runs posted tasks when told to, like an event loop.
class manual_main_thread : public shell::main_thread {
 public:
  void post(shell::task work) override {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(work));
    ++m_posted;
  }
  bool is_current() const override { return false; }
  void run_all() {
    for (;;) {
      shell::task next;
      {
        std::lock_guard lock(m_mutex);
        if (m_tasks.empty()) return;
        next = std::move(m_tasks.front());
        m_tasks.pop_front();
      }
      next();
    }
  }
  int posted() const {
    std::lock_guard lock(m_mutex);
    return m_posted;
  }

 private:
  mutable std::mutex m_mutex;
  std::deque<shell::task> m_tasks;
  int m_posted = 0;
};

TEST(ScriptQueue, KeepsPerThreadOrderAndLosesNothing) {
  manual_main_thread main;
  std::vector<std::string> evaluated;
  shell::script_queue queue(main, [&](std::vector<std::string>& batch, std::function<void()> finished) {
    EXPECT_LE(batch.size(), shell::script_queue::max_batch);
    for (auto& s : batch) evaluated.push_back(std::move(s));
    finished();
  });
  constexpr int threads = 4, lines = 5000;
  std::vector<std::thread> workers;
  std::atomic<bool> stop{false};
  std::thread loop([&] {
    while (!stop) main.run_all();
    main.run_all();
  });
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < lines; ++i) queue.push(std::to_string(t) + ":" + std::to_string(i));
    });
  }
  for (auto& w : workers) w.join();
  stop = true;
  loop.join();
  ASSERT_EQ(evaluated.size(), static_cast<std::size_t>(threads * lines));
  std::map<int, int> next;
  for (const auto& s : evaluated) {
    const int t = std::stoi(s.substr(0, s.find(':')));
    const int i = std::stoi(s.substr(s.find(':') + 1));
    EXPECT_EQ(i, next[t]) << s;
    next[t] = i + 1;
  }
}

TEST(ScriptQueue, ABurstCostsOneWakeUp) {
  manual_main_thread main;
  std::vector<std::size_t> batches;
  std::function<void()> in_page;
  shell::script_queue queue(main, [&](std::vector<std::string>& batch, std::function<void()> finished) {
    batches.push_back(batch.size());
    in_page = std::move(finished);
  });
  for (int i = 0; i < 100; ++i) queue.push("x");
  EXPECT_EQ(main.posted(), 1);
  main.run_all();
  EXPECT_EQ(batches, std::vector<std::size_t>{100});
  // While a batch is in the page, pushes wait: nothing more is posted.
  for (int i = 0; i < 600; ++i) queue.push("z");
  EXPECT_EQ(main.posted(), 1);
  main.run_all();
  EXPECT_EQ(batches.size(), 1u);
  // Each finished batch lets the next, bounded one go.
  for (int turn = 0; turn < 4; ++turn) {
    in_page();
    main.run_all();
  }
  EXPECT_EQ(batches, (std::vector<std::size_t>{100, 256, 256, 88}));
  // The queue is idle again: the next push posts one drain.
  const int posted = main.posted();
  queue.push("y");
  EXPECT_EQ(main.posted(), posted + 1);
}

}  // namespace
