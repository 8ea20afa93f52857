#include "shell/core/script_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

shell::page_call log_line(std::string text, bool droppable = true) {
  return {.function = "handleDockerLogs", .argument = std::move(text), .droppable = droppable};
}

// What reached the page, one text per call or script: "f:text" for a call,
// "script:text" for a script.
std::vector<std::string> flattened(const std::vector<shell::script_batch>& batches) {
  std::vector<std::string> out;
  for (const auto& b : batches) {
    if (b.calls.empty()) out.push_back("script:" + b.script);
    for (const auto& c : b.calls) out.push_back(std::string(c.function) + ":" + c.argument);
  }
  return out;
}

TEST(ScriptQueue, KeepsPerThreadOrderAndLosesNothingWithinItsBounds) {
  manual_main_thread main;
  std::vector<std::string> evaluated;
  const shell::script_queue_limits limits{.max_items = 1'000'000, .batch_items = 256};
  shell::script_queue queue(
      main,
      [&](shell::script_batch& batch, std::function<void()> finished) {
        EXPECT_LE(batch.calls.size(), 256u);
        for (auto& c : batch.calls) evaluated.push_back(std::move(c.argument));
        if (batch.calls.empty()) evaluated.push_back(std::move(batch.script));
        finished();
      },
      limits);
  constexpr int threads = 4, lines = 5000;
  std::vector<std::thread> workers;
  std::atomic<bool> stop{false};
  // The page's thread runs what was posted now and then, as a main loop
  // does; a loop that spins on the queue's lock only starves the pushers
  // (and ThreadSanitizer's bookkeeping of that lock).
  std::thread loop([&] {
    while (!stop) {
      main.run_all();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    main.run_all();
  });
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < lines; ++i) {
        std::string text = std::to_string(t) + ":" + std::to_string(i);
        // Scripts and calls keep one order.
        if (i % 7 == 0)
          queue.push(std::move(text));
        else
          queue.push(log_line(std::move(text)));
      }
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

TEST(ScriptQueue, ABurstCostsOneWakeUpAndTheNextBatchWaitsForThePage) {
  manual_main_thread main;
  std::vector<std::size_t> batches;
  std::function<void()> in_page;
  shell::script_queue queue(main,
                            [&](shell::script_batch& batch, std::function<void()> finished) {
                              batches.push_back(batch.calls.size());
                              in_page = std::move(finished);
                            },
                            {.batch_items = 256});
  for (int i = 0; i < 100; ++i) queue.push(log_line("x"));
  EXPECT_EQ(main.posted(), 1);
  main.run_all();
  EXPECT_EQ(batches, std::vector<std::size_t>{100});
  EXPECT_FALSE(queue.idle());
  // While a batch is in the page, pushes wait: nothing more is posted.
  for (int i = 0; i < 600; ++i) queue.push(log_line("z"));
  EXPECT_EQ(main.posted(), 1);
  main.run_all();
  EXPECT_EQ(batches.size(), 1u);
  // Each finished batch lets the next, bounded one go.
  for (int turn = 0; turn < 4; ++turn) {
    in_page();
    main.run_all();
  }
  EXPECT_EQ(batches, (std::vector<std::size_t>{100, 256, 256, 88}));
  EXPECT_TRUE(queue.idle());
  // The queue is idle again: the next push posts one drain.
  const int posted = main.posted();
  queue.push(log_line("y"));
  EXPECT_EQ(main.posted(), posted + 1);
}

// What a page that is busy while the items arrive receives, with small
// bounds: 4 items or 16 bytes waiting, batches of 3 items or 12 bytes.
TEST(ScriptQueue, BoundsAndBatches) {
  struct push {
    std::string text;
    enum { line, kept_line, pull_line, script } what = line;
  };
  struct row {
    const char* name;
    std::vector<push> pushes;
    std::vector<std::string> page;
  };
  const std::string left_out_1 = "handleDockerLogs:" + shell::left_out_text(1);
  const std::string left_out_2 = "handleDockerLogs:" + shell::left_out_text(2);
  const row rows[] = {
      {"within bounds nothing is lost",
       {{"a"}, {"b"}, {"c"}, {"d"}},
       {"handleDockerLogs:a", "handleDockerLogs:b", "handleDockerLogs:c", "handleDockerLogs:d"}},
      {"a full queue drops the oldest lines, and says how many",
       {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}},
       {left_out_2, "handleDockerLogs:c", "handleDockerLogs:d", "handleDockerLogs:e",
        "handleDockerLogs:f"}},
      {"a result or an error line is never dropped; the oldest droppable line goes",
       {{"result", push::kept_line}, {"b"}, {"error", push::kept_line}, {"d"}, {"e"}},
       {left_out_1, "handleDockerLogs:result", "handleDockerLogs:error", "handleDockerLogs:d",
        "handleDockerLogs:e"}},
      {"kept lines wait beyond the bound; a droppable line finds no room then",
       {{"r1", push::kept_line},
        {"r2", push::kept_line},
        {"r3", push::kept_line},
        {"r4", push::kept_line},
        {"x"},
        {"r5", push::kept_line}},
       {left_out_1, "handleDockerLogs:r1", "handleDockerLogs:r2", "handleDockerLogs:r3",
        "handleDockerLogs:r4", "handleDockerLogs:r5"}},
      {"the byte bound drops lines too",
       {{"aaaaaaaa"}, {"bbbbbbbb"}, {"cccccccc"}},
       {left_out_1, "handleDockerLogs:bbbbbbbb", "handleDockerLogs:cccccccc"}},
      {"each function counts its own lines",
       {{"p1", push::pull_line}, {"a"}, {"b"}, {"c"}, {"d"}, {"p2", push::pull_line}},
       {"handleDockerPullingLogs:" + shell::left_out_text(1),
        "handleDockerLogs:" + shell::left_out_text(1), "handleDockerLogs:b", "handleDockerLogs:c",
        "handleDockerLogs:d", "handleDockerPullingLogs:p2"}},
      {"scripts are never dropped and go alone",
       {{"s1", push::script}, {"a"}, {"s2", push::script}, {"b"}},
       {"script:s1", "handleDockerLogs:a", "script:s2", "handleDockerLogs:b"}},
  };
  const shell::script_queue_limits limits{
      .max_items = 4, .max_bytes = 16, .batch_items = 3, .batch_bytes = 12};
  for (const auto& r : rows) {
    manual_main_thread main;
    std::vector<shell::script_batch> batches;
    std::function<void()> in_page;
    shell::script_queue queue(
        main,
        [&](shell::script_batch& batch, std::function<void()> finished) {
          batches.push_back(std::move(batch));
          in_page = std::move(finished);
        },
        limits);
    for (const auto& p : r.pushes) {
      switch (p.what) {
        case push::line:
          queue.push(log_line(p.text));
          break;
        case push::kept_line:
          queue.push(log_line(p.text, false));
          break;
        case push::pull_line:
          queue.push(shell::page_call{.function = "handleDockerPullingLogs", .argument = p.text});
          break;
        case push::script:
          queue.push(p.text);
          break;
      }
    }
    // Nothing ran before the last push: the page was busy with nothing yet.
    for (int turn = 0; turn < 20 && !queue.idle(); ++turn) {
      main.run_all();
      if (in_page) std::exchange(in_page, nullptr)();
      main.run_all();
    }
    EXPECT_TRUE(queue.idle()) << r.name;
    EXPECT_EQ(flattened(batches), r.page) << r.name;
    for (const auto& b : batches) {
      EXPECT_LE(b.calls.size(), limits.batch_items) << r.name;
      EXPECT_TRUE(b.calls.empty() || b.script.empty()) << r.name;
    }
  }
}

TEST(ScriptQueue, WorkRunsAfterWhatWasPushedBeforeIt) {
  manual_main_thread main;
  std::vector<std::string> order;
  std::function<void()> in_page;
  shell::script_queue queue(main, [&](shell::script_batch& batch, std::function<void()> finished) {
    for (const auto& c : batch.calls) order.push_back(c.argument);
    in_page = std::move(finished);
  });
  queue.push(log_line("line"));
  queue.push(shell::task([&] { order.push_back("answer"); }));
  queue.push(log_line("later"));
  main.run_all();
  // The answer waits while its line is in the page.
  EXPECT_EQ(order, std::vector<std::string>{"line"});
  std::exchange(in_page, nullptr)();
  main.run_all();
  EXPECT_EQ(order, (std::vector<std::string>{"line", "answer", "later"}));
  std::exchange(in_page, nullptr)();
  main.run_all();
  EXPECT_TRUE(queue.idle());
}

TEST(ScriptQueue, BatchScriptRunsEachCallOnItsOwn) {
  shell::script_batch batch;
  batch.calls = {{.function = "handleDockerLogs",
                  .argument = R"({"__proto__":1,"__proto__":2})",
                  .json = true},
                 {.function = "handleDockerLogs", .argument = "plain \"text\"\n"},
                 {.function = "handleDockerPullingLogs", .argument = "bad \xff byte"}};
  EXPECT_EQ(shell::batch_script(batch),
            "(function(c){for(var i=0;i<c.length;i+=3){try{var f=window[c[i]];"
            "if(f)f(c[i+1]?JSON.parse(c[i+2]):c[i+2])}catch(e){}}})(["
            R"("handleDockerLogs",1,"{\"__proto__\":1,\"__proto__\":2}",)"
            R"("handleDockerLogs",0,"plain \"text\"\n",)"
            "\"handleDockerPullingLogs\",0,\"bad \xEF\xBF\xBD byte\"]);undefined");
  shell::script_batch alone{.script = "window.config = {}"};
  EXPECT_EQ(shell::batch_script(alone), "window.config = {}");
}

}  // namespace
