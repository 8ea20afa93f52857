// The local image list and the registry's description of one image.
#pragma once

#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "docker/docker_manager.hpp"
#include "docker/image_records.hpp"
#include "result.hpp"

// The local images that are not dangling, in the engine's order. Fails with
// "Failed to list images: {error}".
boost::asio::awaitable<result<std::vector<image_summary>>> list_images(
    const DockerManager& manager);

// What the registry holds for `image` (`DistributionInspect`), without
// pulling it. Fails with "Failed to inspect image: {error}".
boost::asio::awaitable<result<nlohmann::ordered_json>> inspect_registry_image(
    const DockerManager& manager, const std::string& image);
