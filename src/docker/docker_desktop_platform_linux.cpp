// Docker Desktop for Linux: installed under one folder (the setting
// DOCKER_DESKTOP_INSTALL_DIR, by default /opt/docker-desktop), its settings in
// ~/.docker/desktop, started by bin/docker-desktop. Most Linux machines run
// Docker Engine alone (a system service), which counts as installed too.
#include "docker/docker_desktop_platform.hpp"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "config/settings.hpp"

extern char** environ;

namespace docker_desktop {

std::optional<std::string> install_location() {
  const std::string folder = config::setting("DOCKER_DESKTOP_INSTALL_DIR");
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

bool engine_installed() {
  const std::string program = config::setting("DOCKER_ENGINE_PROGRAM");
  if (program.empty()) return false;
  const auto runnable = [](const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
  };
  if (program.find('/') != std::string::npos) return runnable(program);
  std::string folders = "/usr/local/sbin:/usr/sbin:/sbin";
  if (const char* path = std::getenv("PATH"); path && *path)
    folders = std::string(path) + ":" + folders;
  std::size_t from = 0;
  while (from <= folders.size()) {
    std::size_t to = folders.find(':', from);
    if (to == std::string::npos) to = folders.size();
    const std::string folder = folders.substr(from, to - from);
    if (!folder.empty() && runnable(std::filesystem::path(folder) / program)) return true;
    from = to + 1;
  }
  return false;
}

result<std::string> profile_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
  std::string buffer(16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir) {
    return std::string(found->pw_dir);
  }
  return fail("unknown path");
}

std::string settings_file(const std::string& home, std::string_view file_name) {
  return home + "/.docker/desktop/" + std::string(file_name);
}

std::string program_path(const std::string& install_location) {
  if (install_location.empty()) return "bin/docker-desktop";
  return install_location + (install_location.ends_with('/') ? "" : "/") + "bin/docker-desktop";
}

status start_program(const std::string& program) {
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  if (int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ)) {
    return fail(std::strerror(error));
  }
  // Not waited for by the caller; collected here so it leaves no zombie.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return ok_status();
}

}  // namespace docker_desktop
