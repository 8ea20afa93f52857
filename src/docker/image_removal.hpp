// Removing a model image with the containers made from it: on the user's
// request, and by force in the clean-up after a pull.
#pragma once

#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "docker/docker_manager.hpp"
#include "result.hpp"
#include "shell/core/app_handle.hpp"

// Stops and removes every container of the image, then the image; pushes
// its outcome into the page's Docker log. Fails with the texts of
// `docker_remove_image`.
boost::asio::awaitable<status> remove_image(const DockerManager& manager,
                                            const shell::app_handle& app, const std::string& image);

// Removes the image by force, first stopping and removing the client's own
// job containers of it that are not running (a running job is never touched,
// and containers that are not the client's stay). Writes "Removing image
// {image}" to standard output; pushes nothing.
boost::asio::awaitable<status> cleanup_image(const DockerManager& manager,
                                             const std::string& image);

// One line of the clean-up's report on standard output.
void write_cleanup_line(std::string_view line);
