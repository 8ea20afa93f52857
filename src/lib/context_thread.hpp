// Building the application context on a thread of its own with an 8 MiB stack.
#pragma once

#include <optional>

#include "context/app_context.hpp"
#include "result.hpp"

inline constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

// Fails with "unable to create thread with 8MiB stack: {cause}" when the
// thread cannot be made; answers nothing when building the context failed on
// that thread (the failure is already written to standard error).
result<std::optional<app_context>> build_context_on_thread();
