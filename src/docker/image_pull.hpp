// Pulling a model image with progress into the page, then removing the
// model's previous image and the older tags of its repository.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "docker/docker_manager.hpp"
#include "result.hpp"
#include "shell/core/app_handle.hpp"

// Pulls `image` over an engine connection of its own, pushing every item of
// the engine's stream into the page as an `ImagePullProgress`, then cleans
// up. Fails with "Error pulling image {image}: {error}" (also pushed) or
// "Failed to serialize pull info: {error}"; a failed pull removes nothing.
boost::asio::awaitable<status> pull_image(const DockerManager& manager,
                                          const shell::app_handle& app, const std::string& image,
                                          const std::optional<std::string>& prev_image);

// Removes `prev_image` and every other tag of the pulled image's repository
// by force, reporting on standard output only; never fails.
boost::asio::awaitable<void> remove_old_images(const DockerManager& manager,
                                               const std::string& image,
                                               const std::optional<std::string>& prev_image);
