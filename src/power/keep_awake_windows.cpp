// Built on Windows only.
#include "power/keep_awake.hpp"

#include <windows.h>

namespace power {
namespace {

constexpr EXECUTION_STATE continuous = 0x80000000;
constexpr EXECUTION_STATE system_required = 0x00000001;
constexpr EXECUTION_STATE display_required = 0x00000002;
constexpr EXECUTION_STATE stay_awake = continuous | system_required | display_required;
static_assert(stay_awake == 0x80000003);

}  // namespace

// The state is continuous, so it holds for as long as the calling (main)
// thread runs, that is the life of the process. The answer is not examined.
void keep_awake() { SetThreadExecutionState(stay_awake); }

}  // namespace power
