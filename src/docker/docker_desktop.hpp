// Finding, configuring and starting Docker Desktop.
#pragma once

#include <functional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "result.hpp"
#include "shell/core/app_handle.hpp"

// Whether Docker Desktop is installed; never fails.
bool docker_is_docker_desktop_installed();

// Why nothing is started where only a Docker Engine that runs without Docker
// Desktop is installed (Linux): the system starts that engine, not the client.
inline constexpr const char* docker_engine_not_running =
    "Docker Engine is installed but not running: start it with \"sudo systemctl start "
    "docker\"";

// Starts Docker Desktop without waiting for it or for its engine. Fails with
// "Docker Desktop not found in registry", `docker_engine_not_running` when
// Docker Desktop is missing but such an engine is installed, or "Failed to
// start Docker: {error}".
status start_docker_desktop();

// One ping of the engine: its answer, or why there is none.
using engine_ping = std::function<boost::asio::awaitable<result<std::string>>()>;

// Sets Docker Desktop's settings, pings the engine and starts Docker Desktop
// when the engine does not answer; pushes its "[Docker] " lines into the
// page. Runs on the worker pool, since the ping may take up to the engine
// client's request time-out. One set-up at a time: a call made while another
// runs does nothing itself, waits for that one and answers its outcome.
// Fails with "Failed to get home directory: {error}" or "[Docker] Failed to
// start Docker: {reason}".
boost::asio::awaitable<status> docker_config_and_start(const shell::app_handle& app,
                                                       const engine_ping& ping);
