#include "docker/mod.hpp"

std::vector<shell::command_row> docker_commands() { return {}; }
