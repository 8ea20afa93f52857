// Settings of the client: the built-in value of a name, unless the process
// environment sets that name at start. What is fixed at build time (the
// application context) reads `build_setting`, which the environment never
// changes.
#pragma once

#include <string>
#include <string_view>

namespace config {

// The value of a setting; empty when neither the environment nor the build
// has it.
std::string setting(std::string_view name);

// The value the build gave the setting; empty when it gave none.
std::string build_setting(std::string_view name);

}  // namespace config
