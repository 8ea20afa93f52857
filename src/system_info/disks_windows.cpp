#include <windows.h>

#include "system_info/wide_text_windows.hpp"
#include "system_info/windows_sources.hpp"

namespace {

// The mount points of one volume, from its double-NUL ended list.
std::vector<std::wstring> mount_points(const wchar_t* volume) {
  DWORD size = 0;
  ::GetVolumePathNamesForVolumeNameW(volume, nullptr, 0, &size);
  std::vector<wchar_t> names(size + 1, L'\0');
  if (!::GetVolumePathNamesForVolumeNameW(volume, names.data(), size, &size)) return {};
  std::vector<std::wstring> points;
  for (const wchar_t* p = names.data(); *p; p += wcslen(p) + 1) points.emplace_back(p);
  return points;
}

class volume_disks : public disk_source {
 public:
  std::vector<disk> list() override {
    std::vector<disk> disks;
    wchar_t volume[MAX_PATH];
    HANDLE search = ::FindFirstVolumeW(volume, MAX_PATH);
    if (search == INVALID_HANDLE_VALUE) return disks;
    do {
      const UINT type = ::GetDriveTypeW(volume);
      if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) continue;
      if (!::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0))
        continue;
      ULARGE_INTEGER free{};
      const bool known = ::GetDiskFreeSpaceExW(volume, nullptr, nullptr, &free) != 0;
      for (const auto& point : mount_points(volume)) {
        disks.push_back({utf8_of(point), known ? free.QuadPart : 0});
      }
    } while (::FindNextVolumeW(search, volume, MAX_PATH));
    ::FindVolumeClose(search);
    return disks;
  }
};

}  // namespace

std::unique_ptr<disk_source> windows_disks() { return std::make_unique<volume_disks>(); }
