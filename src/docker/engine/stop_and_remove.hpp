// Stopping and removing one container through the engine client: the two
// steps, and stop-then-remove, by which a job container ends after the job
// and in the removal of all job containers (the quit takes the two steps
// itself, removing by force).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "docker/engine/engine_client.hpp"
#include "result.hpp"

namespace docker {

// These are coroutines: keep their arguments alive until the awaitable has
// finished (named variables, awaited at once).

// Stops the container with the engine's own grace period, or with `grace`
// before the engine kills it. A container that was not running (the engine
// answers 304, not modified) is stopped, as asked.
boost::asio::awaitable<status> stop_container(
    const engine_client& client, const std::string& id,
    std::optional<std::chrono::seconds> grace = std::nullopt);

// Removes the container; `force` removes it even when it runs.
boost::asio::awaitable<status> remove_container(const engine_client& client, const std::string& id,
                                                bool force = false);

// Stops the container (`grace` as above; the outcome is ignored: one that is
// gone or stopped is still removed), then removes it; answers the removal's
// outcome.
boost::asio::awaitable<status> stop_and_remove(
    const engine_client& client, const std::string& id,
    std::optional<std::chrono::seconds> grace = std::nullopt);

}  // namespace docker
