// The nineteen commands the page calls, routed by name.
#pragma once

#include "shell/core/command_router.hpp"

// Adds every command row to the router.
void install_command_table(shell::command_router& router);
