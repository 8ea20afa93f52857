// Finding, configuring and starting Docker Desktop.
#pragma once

#include <functional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "docker/engine/engine_result.hpp"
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

// One ping of the engine: its answer, or the engine client's failure.
using engine_ping = std::function<boost::asio::awaitable<docker::engine_result<std::string>>()>;

// Sets Docker Desktop's settings, pings the engine at `host` and, when it
// does not answer, starts Docker Desktop where that can help; pushes its
// "[Docker] " lines into the page. Runs on the worker pool, since the ping
// may take up to the engine client's request time-out. One set-up at a time:
// a call made while another runs does nothing itself, waits for that one and
// answers its outcome. Fails with "Failed to get home directory: {error}" or
// "[Docker] Failed to start Docker: {reason}", the reason by what kept the
// ping from the engine:
// - the engine refuses this user: `engine_access_advice` with what its
//   socket and the folders on the way allow (`engine_denial_at`), and
//   nothing is started, since no start gives access;
// - an engine that is not there (no socket, nothing listening): as
//   `start_docker_desktop` fails;
// - anything else: as `start_docker_desktop` fails where Docker Desktop is
//   installed, else `engine_unreachable_advice` with the ping's failure.
boost::asio::awaitable<status> docker_config_and_start(const shell::app_handle& app,
                                                       const std::string& host,
                                                       const engine_ping& ping);
