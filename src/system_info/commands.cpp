#include "system_info/commands.hpp"

std::vector<shell::command_row> system_info_commands() { return {}; }
