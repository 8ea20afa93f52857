// The engine requests of the image operations; those of their containers are
// in container_requests. Every value from the page is encoded into the path
// or query (the engine decodes it again), so a reference cannot change the
// request's path or add to its query.
#pragma once

#include <string>

#include "docker/engine/engine_client.hpp"

namespace image_requests {

// GET /images/json: all images but dangling ones, without digests.
docker::engine_request list_images();
// GET /distribution/{image}/json
docker::engine_request distribution_inspect(const std::string& image);
// GET /images/{image}/json
docker::engine_request inspect_image(const std::string& image);
// DELETE /images/{image}: with the engine's defaults, or forced with noprune false.
docker::engine_request remove_image(const std::string& image, bool force);
// POST /images/create of the whole reference, without credentials.
docker::engine_request pull(const std::string& image);

}  // namespace image_requests
