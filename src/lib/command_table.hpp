// The twenty commands the page calls, routed by name.
#pragma once

#include "result.hpp"
#include "shell/core/command_router.hpp"

// Adds every command row to the router; fails at the first name the router
// already holds.
status install_command_table(shell::command_router& router);
