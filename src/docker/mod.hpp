// The Docker commands of the command table.
#pragma once

#include <vector>

#include "shell/core/command_router.hpp"

std::vector<shell::command_row> docker_commands();
