// The readers of the running Windows machine, its identity in the registry,
// the profile folder and Docker Desktop's settings file.
#include <windows.h>
#include <shlobj.h>

#include <filesystem>

#include "system_info/free_disk.hpp"
#include "system_info/wide_text_windows.hpp"
#include "system_info/windows_sources.hpp"

namespace {

// A string value of the open key: REG_SZ, REG_EXPAND_SZ (not expanded) or
// REG_MULTI_SZ (its strings joined with line feeds); nothing otherwise.
std::optional<std::string> string_value(HKEY key, const wchar_t* name) {
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return std::nullopt;
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(size / sizeof(wchar_t));
  while (!data.empty() && data.back() == L'\0') data.pop_back();
  if (type == REG_MULTI_SZ) {
    for (auto& c : data) {
      if (c == L'\0') c = L'\n';
    }
  }
  return utf8_of(data);
}

std::optional<std::string> read_shared(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string text;
  char buffer[8192];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ::ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0)
    text.append(buffer, got);
  ::CloseHandle(file);
  if (!ok) return std::nullopt;
  return text;
}

}  // namespace

system_sources platform_system_sources() {
  return {windows_memory(), windows_processors(), windows_disks(), windows_network(), "windows",
          "Windows"};
}

std::unique_ptr<display_adapter_source> platform_display_adapters() {
  return windows_display_adapters();
}

std::unique_ptr<nvml_source> platform_nvml() { return windows_nvml(); }

result<std::string> platform_device_identity() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Cryptography", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS &&
      ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return fail("Failed to read the machine identity: the registry key cannot be opened");
  }
  auto id = string_value(key, L"MachineGuid");
  if (!id) id = string_value(key, L"ProductId");
  ::RegCloseKey(key);
  if (!id)
    return fail(
        "Failed to read the machine identity: neither MachineGuid nor ProductId can be read");
  return *std::move(id);
}

result<std::string> platform_home_directory() {
  PWSTR path = nullptr;
  if (FAILED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path))) {
    ::CoTaskMemFree(path);
    return fail("unknown path");
  }
  std::string home = utf8_of(path);
  ::CoTaskMemFree(path);
  return home;
}

// "\AppData\Roaming\Docker" under the profile folder, "settings.json" when it
// exists, else "settings-store.json".
docker_data_hint platform_docker_data_hint(const std::string& home) {
  const std::filesystem::path folder = std::filesystem::u8path(home + "\\AppData\\Roaming\\Docker");
  std::filesystem::path file = folder / "settings.json";
  std::error_code ignored;
  if (!std::filesystem::exists(file, ignored)) file = folder / "settings-store.json";
  return {std::nullopt, read_shared(file.wstring())};
}
