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
  shell::script_queue queue(main, [&](const std::string& s) { evaluated.push_back(s); });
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
  int count = 0;
  shell::script_queue queue(main, [&](const std::string&) { ++count; });
  for (int i = 0; i < 100; ++i) queue.push("x");
  EXPECT_EQ(main.posted(), 1);
  main.run_all();
  EXPECT_EQ(count, 100);
  queue.push("y");
  EXPECT_EQ(main.posted(), 2);
}

}  // namespace
