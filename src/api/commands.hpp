// The request-signature and account commands of the command table.
#pragma once

#include <vector>

#include "shell/core/command_router.hpp"

std::vector<shell::command_row> account_commands();
