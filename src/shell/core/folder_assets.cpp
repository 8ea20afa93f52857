#include "shell/core/folder_assets.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace shell {
namespace {

bool climbs(std::string_view key) {
  for (std::size_t at = 0; at <= key.size();) {
    const std::size_t slash = std::min(key.find('/', at), key.size());
    if (key.substr(at, slash - at) == "..") return true;
    at = slash + 1;
  }
  return false;
}

}  // namespace

asset_lookup folder_assets(std::string folder) {
  return [folder = std::move(folder)](std::string_view key) -> std::optional<std::string> {
    if (climbs(key)) return std::nullopt;
    const std::filesystem::path file = std::filesystem::path(folder) / std::string(key).erase(0, 1);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
  };
}

}  // namespace shell
