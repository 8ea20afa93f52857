// What Docker Desktop set-up needs from the operating system: where Docker
// Desktop is installed, the user's profile folder, where its settings lie, and
// starting its program. One implementation file per platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace docker_desktop {

// The folder Docker Desktop is installed in, when it is installed (it may be
// empty text on Windows, where the registry names it).
std::optional<std::string> install_location();

// The user's profile (home) folder; fails with "unknown path".
result<std::string> profile_folder();

// The path of the settings file `file_name` of Docker Desktop under `home`.
std::string settings_file(const std::string& home, std::string_view file_name);

// The program that starts Docker Desktop, under its install location.
std::string program_path(const std::string& install_location);

// Starts `program` with no arguments, inheriting the environment, the current
// folder and the standard handles, without waiting for it. Fails with the
// system's message.
status start_program(const std::string& program);

}  // namespace docker_desktop
