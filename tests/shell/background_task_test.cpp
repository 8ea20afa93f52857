/*
 * Runs a coroutine on a test application's worker pool and checks how its end is reported: an
 * exception reaches both stderr and the completion callback, while a normal finish logs nothing.
 */
#include "shell/core/background_task.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "test_app.hpp"

namespace {

struct ending {
  bool threw = false;
  std::string logged;
};

ending run_to_its_end(boost::asio::awaitable<void> task) {
  test_support::test_app t;
  std::promise<bool> ended;
  testing::internal::CaptureStderr();
  shell::start_background_task(
      t.app.workers(), "the test task", std::move(task),
      [&](std::exception_ptr error) { ended.set_value(error != nullptr); });
  auto future = ended.get_future();
  EXPECT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // The pool is joined before the captured stderr is read, so no worker can still be writing to
  // it.
  t.app.join_work();
  return {future.get(), testing::internal::GetCapturedStderr()};
}

TEST(BackgroundTask, AThrowingTaskIsLoggedAndStillEnds) {
  auto end = run_to_its_end([]() -> boost::asio::awaitable<void> {
    throw std::runtime_error("the engine's answer broke");
    // This line is not reached, but it makes the lambda a coroutine. Without it the exception
    // would leave the call itself, before the task was started.
    co_return;
  }());
  EXPECT_TRUE(end.threw);
  EXPECT_EQ(end.logged, "the test task failed: the engine's answer broke\n");
}

TEST(BackgroundTask, ATaskThatFinishesEndsQuietly) {
  auto end = run_to_its_end([]() -> boost::asio::awaitable<void> { co_return; }());
  EXPECT_FALSE(end.threw);
  EXPECT_EQ(end.logged, "");
}

}  // namespace
