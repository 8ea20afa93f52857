// The engine requests that stop, remove and list containers. Every value is
// encoded into the path or query (the engine decodes it again), so an id or a
// name cannot change the request's path or add to its query.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "docker/engine/engine_client.hpp"

namespace container_requests {

// GET /containers/json, running or not, whose ancestor is `ancestor`.
docker::engine_request containers_of(const std::string& ancestor);
// GET /containers/json, running or not, whose name the engine's (unanchored)
// pattern `pattern` matches.
docker::engine_request containers_named(std::string_view pattern);
// POST /containers/{id}/stop with the engine's own grace period, or with
// `grace` (the engine's "t") before it kills the container.
docker::engine_request stop_container(const std::string& id,
                                      std::optional<std::chrono::seconds> grace = std::nullopt);
// DELETE /containers/{id}: not forced, or forced (a running container too).
docker::engine_request remove_container(const std::string& id, bool force = false);

}  // namespace container_requests
