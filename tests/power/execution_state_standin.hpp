// What the stand-in of SetThreadExecutionState was asked.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace execution_state_standin {

struct request {
  unsigned long state = 0;
  pid_t thread = 0;  // the kernel's id of the asking thread
};

// The first request, waiting for it at most `within`.
std::optional<request> first_request(std::chrono::milliseconds within);

}  // namespace execution_state_standin
