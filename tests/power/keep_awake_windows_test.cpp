// The Windows power layer against our stand-in of its one system call: the
// request is made on a thread that lives on after the asking thread has
// ended, as start-up asks from a thread that ends at once.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "execution_state_standin.hpp"
#include "power/keep_awake.hpp"

namespace {

bool thread_alive(pid_t thread) {
  std::error_code ec;
  return std::filesystem::exists("/proc/self/task/" + std::to_string(thread), ec);
}

TEST(KeepAwakeWindows, TheRequestsThreadOutlivesTheCaller) {
  pid_t caller_id = 0;
  std::thread caller([&caller_id] {
    caller_id = static_cast<pid_t>(syscall(SYS_gettid));
    power::keep_awake();
  });
  caller.join();
  auto asked = execution_state_standin::first_request(std::chrono::seconds(10));
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(asked->state, 0x80000003ul);
  // The caller has been joined, so its thread is gone; the one that asked is
  // still there.
  EXPECT_NE(asked->thread, 0);
  EXPECT_NE(asked->thread, caller_id);
  EXPECT_TRUE(thread_alive(asked->thread));
}

}  // namespace
