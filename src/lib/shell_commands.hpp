// The shell's own commands of the command table: load_env_config and
// check_is_msix.
#pragma once

#include <vector>

#include "shell/core/command_router.hpp"

std::vector<shell::command_row> shell_commands();
