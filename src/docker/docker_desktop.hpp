// Finding, configuring and starting Docker Desktop.
#pragma once

#include <functional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "result.hpp"
#include "shell/core/app_handle.hpp"

// Whether Docker Desktop is installed; never fails.
bool docker_is_docker_desktop_installed();

// Starts Docker Desktop without waiting for it or for its engine. Fails with
// "Docker Desktop not found in registry" or "Failed to start Docker: {error}".
status start_docker_desktop();

// One ping of the engine: its answer, or why there is none.
using engine_ping = std::function<boost::asio::awaitable<result<std::string>>()>;

// Sets Docker Desktop's settings, pings the engine and starts Docker Desktop
// when the engine does not answer; pushes its "[Docker] " lines into the
// page. Runs on the worker pool, since the ping may take up to the engine
// client's request time-out. Fails with "Failed to get home directory:
// {error}" or "[Docker] Failed to start Docker: {reason}".
boost::asio::awaitable<status> docker_config_and_start(const shell::app_handle& app,
                                                       const engine_ping& ping);
