#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "shell/plugins/autostart.hpp"

namespace shell::plugins {
namespace {

std::filesystem::path entry_path(const autostart_target& target) {
  return target.directory / (target.name + ".desktop");
}

}  // namespace

std::filesystem::path default_autostart_directory() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    return std::filesystem::path(config) / "autostart";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "/") / ".config" / "autostart";
}

result<bool> autostart_is_enabled(const autostart_target& target) {
  std::error_code error;
  bool exists = std::filesystem::is_regular_file(entry_path(target), error);
  if (error && error != std::errc::no_such_file_or_directory &&
      error != std::errc::not_a_directory) {
    return fail("Failed to read the autostart entry: " + error.message());
  }
  return exists;
}

status autostart_enable(const autostart_target& target) {
  for (char c : target.executable) {
    if (static_cast<unsigned char>(c) < 0x20) {
      return fail("Failed to enable autostart: the executable path holds a control character");
    }
  }
  std::error_code error;
  std::filesystem::create_directories(target.directory, error);
  if (error) return fail("Failed to enable autostart: " + error.message());
  // Written beside the entry and renamed over it, so a failure leaves the
  // previous state.
  const auto path = entry_path(target);
  auto temporary = path;
  temporary += ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << autostart_entry(target.name, target.executable);
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return fail("Failed to enable autostart: cannot write " + temporary.string());
    }
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return fail("Failed to enable autostart: " + error.message());
  }
  return ok_status();
}

status autostart_disable(const autostart_target& target) {
  std::error_code error;
  std::filesystem::remove(entry_path(target), error);
  if (error) return fail("Failed to disable autostart: " + error.message());
  return ok_status();
}

}  // namespace shell::plugins
