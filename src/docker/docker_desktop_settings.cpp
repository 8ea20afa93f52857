#include "docker/docker_desktop_settings.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "docker/docker_desktop_platform.hpp"
#include "docker/file_replace.hpp"

namespace {

// The paths are UTF-8 text. A narrow path would be read in the system's own
// encoding (on Windows its ANSI code page, which cannot name every profile
// folder), so the files are opened by the wide or UTF-8 path built from it.
std::filesystem::path utf8_path(const std::string& text) { return std::filesystem::u8path(text); }

}  // namespace

std::string docker_settings_path(const std::string& home) {
  std::string first = docker_desktop::settings_file(home, "settings.json");
  std::error_code ec;
  if (std::filesystem::exists(utf8_path(first), ec)) return first;
  return docker_desktop::settings_file(home, "settings-store.json");
}

void configure_docker_settings(const std::string& home) {
  const std::string path = docker_settings_path(home);
  std::ifstream in(utf8_path(path), std::ios::binary);
  if (!in) return;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return;
  in.close();

  // An ordinary (sorted) map: the file is written back with its keys in byte
  // order at every level.
  nlohmann::json settings = nlohmann::json::parse(text, nullptr, false);
  if (settings.is_discarded() || !settings.is_object()) return;
  settings["openUIOnStartupDisabled"] = true;

  std::string updated;
  try {
    updated = settings.dump(2);
  } catch (const nlohmann::json::exception&) {
    return;
  }
  if (updated.empty()) return;
  (void)replace_file_atomically(path, updated);
}
