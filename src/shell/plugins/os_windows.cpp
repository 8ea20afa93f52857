// Windows bodies of the operating-system facts (not part of the Linux build).
#include "shell/plugins/os.hpp"

#include <windows.h>

namespace shell::plugins {

os_facts read_os_facts() {
  OSVERSIONINFOEXW info{sizeof info};
  using rtl_get_version = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  // Through void*: a FARPROC names no signature of its own.
  auto get = reinterpret_cast<rtl_get_version>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  std::string version = "Unknown";
  if (get && get(&info) == 0) {
    version = std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) +
              "." + std::to_string(info.dwBuildNumber);
  }
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  std::string arch = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64   ? "aarch64"
                     : system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? "x86"
                                                                                     : "x86_64";
  return os_facts{"\r\n", "windows", "windows", "windows", version, arch, "exe"};
}

std::string read_hostname() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

std::optional<std::string> read_locale() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  if (length <= 1) return std::nullopt;
  std::string tag;
  for (int i = 0; i < length - 1; ++i) tag += static_cast<char>(name[i]);
  return tag;
}

}  // namespace shell::plugins
