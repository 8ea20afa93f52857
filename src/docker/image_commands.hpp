// The command rows of model images and Docker Desktop set-up.
#pragma once

#include <vector>

#include "shell/core/command_router.hpp"

std::vector<shell::command_row> docker_image_commands();
