// Built on Windows only.
#include "power/keep_awake.hpp"

#include <windows.h>

#include <future>
#include <thread>

namespace power {
namespace {

constexpr EXECUTION_STATE continuous = 0x80000000;
constexpr EXECUTION_STATE system_required = 0x00000001;
constexpr EXECUTION_STATE display_required = 0x00000002;
constexpr EXECUTION_STATE stay_awake = continuous | system_required | display_required;
static_assert(stay_awake == 0x80000003);

// Makes the request, then waits for good: the request holds while this
// thread runs.
void hold_stay_awake() {
  SetThreadExecutionState(stay_awake);
  std::promise<void> never;
  never.get_future().wait();
}

}  // namespace

// A continuous execution state lasts only as long as the thread that asked
// for it, and the caller's thread may end at once: the request is made on a
// thread of its own that lives as long as the process. The answer is not
// examined.
void keep_awake() { std::thread(hold_stay_awake).detach(); }

}  // namespace power
