#include "api/commands.hpp"

std::vector<shell::command_row> account_commands() { return {}; }
