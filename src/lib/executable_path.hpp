// The full path of the running executable, as the operating system reports it.
#pragma once

#include <optional>
#include <string>

std::optional<std::string> executable_path();
