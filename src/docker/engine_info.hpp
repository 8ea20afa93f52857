// Facts the engine tells about itself.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "docker/docker_manager.hpp"

// The engine's data root ("DockerRootDir" of its info), or nothing when the
// engine cannot tell.
boost::asio::awaitable<std::optional<std::string>> engine_data_root(const DockerManager& docker);
