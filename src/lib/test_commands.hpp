// Commands only a test-automation launch offers, beside the command table.
#pragma once

#include "shell/core/command_router.hpp"

// "test_shell_handles" -> {"resources": open handles of the resource table,
// "listeners": recorded app-event listeners}: lets a test see that nothing
// piles up over many rebuilds and reloads.
shell::command_row shell_handles_command();
