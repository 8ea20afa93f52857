#include <windows.h>

#include "system_info/nvml_calls.hpp"
#include "system_info/windows_sources.hpp"

namespace {

// "nvml.dll" by the standard search order, with no critical-error dialog
// while it loads.
HMODULE load_quietly() {
  DWORD old_mode = 0;
  const bool set = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &old_mode) != 0;
  HMODULE library = ::LoadLibraryExW(L"nvml.dll", nullptr, 0);
  if (set && old_mode != SEM_FAILCRITICALERRORS) ::SetThreadErrorMode(old_mode, nullptr);
  return library;
}

class loaded_nvml : public nvml_source {
 public:
  std::optional<std::vector<nvml_device>> read() override {
    HMODULE library = load_quietly();
    if (!library) return std::nullopt;
    auto devices = read_nvml_devices([library](const char* name) {
      return reinterpret_cast<void*>(::GetProcAddress(library, name));
    });
    ::FreeLibrary(library);
    return devices;
  }
};

}  // namespace

std::unique_ptr<nvml_source> windows_nvml() { return std::make_unique<loaded_nvml>(); }
