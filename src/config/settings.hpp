// Settings of the client: the built-in value of a name, unless the process
// environment sets that name at start.
#pragma once

#include <string>
#include <string_view>

namespace config {

// The value of a setting; empty when neither the environment nor the build
// has it.
std::string setting(std::string_view name);

}  // namespace config
