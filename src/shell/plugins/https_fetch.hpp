// One HTTPS GET with libcurl: https only (redirects too), the system's
// certificate store plus the caller's extra CA file, if any, a size cap, and
// the body's progress as it arrives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "result.hpp"
#include "transfer/abort_signal.hpp"

namespace shell::plugins {

struct fetch_options {
  std::size_t max_bytes = 1 << 20;
  long connect_timeout_s = 30;
  // The transfer fails when it moves under 1 byte a second for this long.
  long stall_timeout_s = 60;
  // A CA file trusted besides the system's store; empty: the store alone.
  std::string extra_ca_file;
  // Once, before the first chunk: the announced length, if any.
  std::function<void(std::optional<std::uint64_t>)> on_start;
  // For each chunk of the body, its size.
  std::function<void(std::size_t)> on_chunk;
  // When set, a request of it ends the transfer at once.
  ::transfer::abort_signal* abort = nullptr;
};

// The body of a 2xx answer; otherwise the cause ("the server answered 404",
// curl's description of a broken transfer).
result<std::string> https_get(const std::string& url, const fetch_options& options);

}  // namespace shell::plugins
