#include "system_info/free_disk.hpp"

#include <nlohmann/json.hpp>

namespace {

// The length of the UTF-8 sequence that begins with `lead`, 1 for a stray byte.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool mount_holds(std::string_view mount_point, std::string_view path) {
  if (mount_point == "/") return path.starts_with('/');
  if (!path.starts_with(mount_point)) return false;
  return path.size() == mount_point.size() || path[mount_point.size()] == '/';
}

std::uint64_t free_bytes_of_drive(const std::vector<disk>& disks, std::string_view drive) {
  for (const auto& d : disks) {
    if (d.mount_point.find(drive) != std::string::npos) return d.free_bytes;
  }
  return 0;
}

std::uint64_t free_bytes_of_data_root(const std::vector<disk>& disks, std::string_view root) {
  const disk* best = nullptr;
  for (const auto& d : disks) {
    if (mount_holds(d.mount_point, root) &&
        (!best || d.mount_point.size() > best->mount_point.size())) {
      best = &d;
    }
  }
  if (best) return best->free_bytes;
  return disks.empty() ? 0 : disks.front().free_bytes;
}

}  // namespace

std::string wsl_distro_drive(std::string_view settings_text) {
  auto settings = nlohmann::json::parse(settings_text, nullptr, false);
  if (settings.is_discarded()) return "";
  if (!settings.is_object()) return "C";
  auto member = settings.find("CustomWslDistroDir");
  if (member == settings.end()) return "C";
  if (!member->is_string()) return "";
  const auto& dir = member->get_ref<const std::string&>();
  if (dir.empty()) return std::string(1, '\0');
  return dir.substr(0, utf8_length(static_cast<unsigned char>(dir[0])));
}

std::uint64_t docker_disk_free_bytes(const std::vector<disk>& disks, const docker_data_hint& hint) {
  if (hint.desktop_settings_text) {
    return free_bytes_of_drive(disks, wsl_distro_drive(*hint.desktop_settings_text));
  }
  if (hint.data_root) return free_bytes_of_data_root(disks, *hint.data_root);
  return disks.empty() ? 0 : disks.front().free_bytes;
}
