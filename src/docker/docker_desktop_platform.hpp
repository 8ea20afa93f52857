// What Docker Desktop set-up needs from the operating system: where Docker
// Desktop is installed, whether an engine that runs without it is, the
// user's profile folder, where its settings lie, and starting its program.
// One implementation file per platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace docker_desktop {

// The folder Docker Desktop is installed in, when it is installed (it may be
// empty text on Windows, where the registry names it).
std::optional<std::string> install_location();

// Whether a Docker engine that runs without Docker Desktop is installed: on
// Linux the program DOCKER_ENGINE_PROGRAM (by default dockerd, looked up on
// the PATH and in the system's sbin folders); on Windows the engine is Docker
// Desktop's, so never.
bool engine_installed();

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
