// The container commands of the command table: ping, run, result download
// and removal. The image and Docker Desktop commands are in image_commands.
#pragma once

#include <vector>

#include "shell/core/command_router.hpp"

std::vector<shell::command_row> docker_container_commands();
