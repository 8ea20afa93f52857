// The task that watches one job container's output until its result line,
// the end of the output, a stopped container, a silence above the
// inactivity limit, or the overall deadline; it tells the page as it goes.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "docker/engine/container_output.hpp"
#include "docker/engine/engine_client.hpp"
#include "shell/core/app_handle.hpp"

namespace docker {

struct monitor_limits {
  // A status check follows this long a wait without output.
  std::chrono::nanoseconds status_check = std::chrono::seconds(5);
  // A status check ends the run when no output came for longer than this.
  std::chrono::nanoseconds inactivity = std::chrono::seconds(600);
  // The run's whole time budget, from the monitor's start.
  std::chrono::nanoseconds deadline = std::chrono::seconds(1200);
  // A line that reaches this length without a line feed is taken as it is.
  std::size_t longest_line = 16 * 1024 * 1024;
};

// Runs on the strand of `output`. Answers the first line holding "output",
// "status" and "success", or empty text. Never stops or removes the
// container; the caller closes the output afterwards.
boost::asio::awaitable<std::string> monitor_container(shell::app_handle& app,
                                                      const std::string& container_id,
                                                      container_output& output,
                                                      const std::shared_ptr<engine_client>& docker,
                                                      const monitor_limits& limits);

}  // namespace docker
