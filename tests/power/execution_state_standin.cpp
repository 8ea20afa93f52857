#include "execution_state_standin.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "windows_standin/windows.h"

namespace {

std::mutex standin_mutex;
std::condition_variable standin_asked;
std::optional<execution_state_standin::request> standin_first;

}  // namespace

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE state) {
  std::lock_guard lock(standin_mutex);
  if (!standin_first) {
    standin_first =
        execution_state_standin::request{state, static_cast<pid_t>(syscall(SYS_gettid))};
    standin_asked.notify_all();
  }
  return 0x80000000;
}

namespace execution_state_standin {

std::optional<request> first_request(std::chrono::milliseconds within) {
  std::unique_lock lock(standin_mutex);
  standin_asked.wait_for(lock, within, [] { return standin_first.has_value(); });
  return standin_first;
}

}  // namespace execution_state_standin
