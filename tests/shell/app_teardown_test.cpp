// Quitting while commands run: what is still suspended on the worker pool
// settles while the application, its main thread included, still lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "shell/core/app_handle.hpp"
#include "shell/core/command_router.hpp"
#include "transfer/blocking_call.hpp"

namespace {

using namespace std::chrono_literals;

// A main thread that runs tasks at once and tells when it is gone.
class watched_main_thread : public shell::main_thread {
 public:
  explicit watched_main_thread(std::shared_ptr<std::atomic<bool>> alive)
      : m_alive(std::move(alive)) {}
  ~watched_main_thread() override { *m_alive = false; }
  void post(shell::task work) override { work(); }
  bool is_current() const override { return true; }

 private:
  std::shared_ptr<std::atomic<bool>> m_alive;
};

struct settlement {
  bool ok = false;
  std::string payload;
  bool main_alive = false;
};

struct settlements {
  std::mutex mutex;
  std::vector<settlement> seen;
};

shell::command_router long_commands() {
  shell::command_router router;
  // Like a job monitor: suspended on the pool far longer than the test.
  router.add(shell::async_command(
      "wait_long",
      [](shell::invocation,
         shell::app_handle&) -> boost::asio::awaitable<result<shell::json_text>> {
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, 1h);
        co_await timer.async_wait(boost::asio::use_awaitable);
        co_return shell::json_null();
      }));
  // Like a sign-in against a slow server: a blocking transfer on its own thread.
  router.add(shell::async_command(
      "transfer",
      [](shell::invocation,
         shell::app_handle&) -> boost::asio::awaitable<result<shell::json_text>> {
        auto slow = [] {
          std::this_thread::sleep_for(300ms);
          return result<shell::json_text>(shell::json_string("late"));
        };
        co_return co_await transfer::on_own_thread<result<shell::json_text>>(std::move(slow));
      }));
  // Like a sign-in stalled in its handshake: it waits until aborted.
  router.add(shell::async_command(
      "stalled",
      [](shell::invocation,
         shell::app_handle&) -> boost::asio::awaitable<result<shell::json_text>> {
        auto stalled = [](transfer::abort_signal& abort) {
          std::mutex mutex;
          std::condition_variable woken;
          bool aborted = false;
          transfer::waker_scope wake(abort, [&] {
            std::lock_guard lock(mutex);
            aborted = true;
            woken.notify_all();
          });
          std::unique_lock lock(mutex);
          woken.wait_for(lock, 1h, [&] { return aborted; });
          return result<shell::json_text>(fail("aborted"));
        };
        co_return co_await transfer::on_own_thread<result<shell::json_text>>(std::move(stalled));
      }));
  return router;
}

// Like a credential store waiting for the user: deaf to the abort.
shell::command_router deaf_command(std::shared_ptr<std::atomic<bool>> ended) {
  shell::command_router router;
  router.add(shell::async_command(
      "deaf",
      [ended](shell::invocation,
              shell::app_handle&) -> boost::asio::awaitable<result<shell::json_text>> {
        auto deaf = [ended] {
          std::this_thread::sleep_for(1500ms);
          *ended = true;
          return result<shell::json_text>(shell::json_string("late"));
        };
        co_return co_await transfer::on_own_thread<result<shell::json_text>>(std::move(deaf));
      }));
  return router;
}

std::size_t thread_count() {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                    std::filesystem::directory_iterator()));
}

// A joined thread can stay listed for a moment while the kernel reaps it, so
// a count is read once it no longer falls (bounded).
std::size_t settled_thread_count() {
  std::size_t count = thread_count();
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(10ms);
    const std::size_t now = thread_count();
    if (now == count) break;
    count = now;
  }
  return count;
}

void call(const shell::command_router& router, shell::app_handle& app, const std::string& command,
          const std::shared_ptr<std::atomic<bool>>& main_alive, settlements& out) {
  shell::invocation c;
  c.command = command;
  c.window_label = "main";
  c.reply = shell::responder(command, [&out, main_alive](bool ok, std::string payload) {
    std::lock_guard lock(out.mutex);
    out.seen.push_back({ok, std::move(payload), main_alive->load()});
  });
  router.dispatch(std::move(c), app);
}

TEST(AppTeardown, CallsRunningAtQuitSettleOnceWhileTheMainThreadLives) {
  auto main_alive = std::make_shared<std::atomic<bool>>(true);
  settlements out;
  const auto router = long_commands();
  {
    // As start-up makes it.
    shell::app_handle app(std::make_shared<watched_main_thread>(main_alive), 2);
    call(router, app, "wait_long", main_alive, out);
    call(router, app, "transfer", main_alive, out);
    std::this_thread::sleep_for(100ms);
    app.finish_work();  // the event loop has ended
  }
  ASSERT_EQ(out.seen.size(), 2u);
  for (const auto& s : out.seen) EXPECT_TRUE(s.main_alive) << s.payload;
  std::sort(out.seen.begin(), out.seen.end(),
            [](auto& a, auto& b) { return a.payload < b.payload; });
  EXPECT_EQ(out.seen[0].payload, "command transfer ended without an answer");
  EXPECT_EQ(out.seen[1].payload, "command wait_long ended without an answer");
}

TEST(AppTeardown, TheQuitAbortsStalledTransfersAndJoinsTheirThreads) {
  auto main_alive = std::make_shared<std::atomic<bool>>(true);
  settlements out;
  const auto router = long_commands();
  // A sanitizer's runtime starts a thread of its own with the process's
  // second one; one thread started and joined first lets it exist already.
  std::thread([] {}).join();
  const std::size_t before = settled_thread_count();
  std::chrono::steady_clock::duration took{};
  std::size_t loose = 0;
  {
    shell::app_handle app(std::make_shared<watched_main_thread>(main_alive), 2);
    for (int i = 0; i < 4; ++i) call(router, app, "stalled", main_alive, out);
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    loose = app.finish_work(10s);
    took = std::chrono::steady_clock::now() - start;
  }
  EXPECT_EQ(loose, 0u);
  // Not the stall's hour, nor the whole wait: the abort woke each of them.
  EXPECT_LT(took, 10s);
  // Every thread of the pool and of the transfers has been joined.
  EXPECT_EQ(settled_thread_count(), before);
  ASSERT_EQ(out.seen.size(), 4u);
  for (const auto& s : out.seen) EXPECT_TRUE(s.main_alive) << s.payload;
}

TEST(AppTeardown, ACallDeafToTheAbortIsCutLooseAtTheBound) {
  auto main_alive = std::make_shared<std::atomic<bool>>(true);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  settlements out;
  const auto router = deaf_command(ended);
  std::size_t loose = 0;
  {
    shell::app_handle app(std::make_shared<watched_main_thread>(main_alive), 2);
    call(router, app, "deaf", main_alive, out);
    std::this_thread::sleep_for(100ms);
    loose = app.finish_work(50ms);
    // Its call settled with the quit, not with its late value.
    std::lock_guard lock(out.mutex);
    ASSERT_EQ(out.seen.size(), 1u);
    EXPECT_EQ(out.seen[0].payload, "command deaf ended without an answer");
    EXPECT_TRUE(out.seen[0].main_alive);
    EXPECT_FALSE(*ended);
  }
  EXPECT_EQ(loose, 1u);
  // Its value, when it comes after the pool is gone, goes nowhere.
  for (int i = 0; i < 100 && !*ended; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(*ended);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(out.seen.size(), 1u);
}

}  // namespace
