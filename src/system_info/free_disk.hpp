// Which disk's free space the overview reports: the one that holds Docker's
// data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system_info/sources.hpp"

// What is known of where Docker keeps its data.
struct docker_data_hint {
  // The engine's data root (Linux), e.g. "/var/lib/docker".
  std::optional<std::string> data_root;
  // Docker Desktop's settings file as read (Windows); nothing when it cannot
  // be read.
  std::optional<std::string> desktop_settings_text;
};

// The drive text that Docker Desktop's settings select: the first character
// of "CustomWslDistroDir"; "C" when the settings are no object or lack the
// member; "" (any disk) when they are no JSON or the member is no string; a
// single NUL (no disk) when the member is an empty string.
std::string wsl_distro_drive(std::string_view settings_text);

// The free bytes of the disk that holds Docker's data, 0 when none matches.
// With Docker Desktop's settings: the first disk whose mount point contains
// the drive text. With a data root: the disk with the longest mount point
// that holds it, else the first disk. With neither: the first disk.
std::uint64_t docker_disk_free_bytes(const std::vector<disk>& disks, const docker_data_hint& hint);

// The platform's hint for the user's home folder; the engine's data root is
// added by the caller where it is known.
docker_data_hint platform_docker_data_hint(const std::string& home);
