// Docker Desktop for Windows: its uninstall entry in the registry, the profile
// known folder, and "Docker Desktop.exe" in its install location. Built only
// on Windows.
#include "docker/docker_desktop_platform.hpp"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "docker/windows_text.hpp"

namespace docker_desktop {
namespace {

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = to_utf8(buffer, int(length));
  LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::optional<std::string> install_location() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Docker Desktop", 0,
                    KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD type = 0;
  DWORD bytes = 0;
  std::optional<std::string> location;
  if (RegQueryValueExW(key, L"InstallLocation", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    if (RegQueryValueExW(key, L"InstallLocation", nullptr, &type,
                         reinterpret_cast<BYTE*>(value.data()), &bytes) == ERROR_SUCCESS) {
      value.resize(bytes / sizeof(wchar_t));
      while (!value.empty() && value.back() == L'\0') value.pop_back();
      if (type == REG_MULTI_SZ) {
        for (auto& c : value)
          if (c == L'\0') c = L'\n';
      }
      location = to_utf8(value.data(), int(value.size()));
    }
  }
  RegCloseKey(key);
  return location;
}

bool engine_installed() { return false; }

result<std::string> profile_folder() {
  PWSTR path = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path) != S_OK) {
    CoTaskMemFree(path);
    return fail("unknown path");
  }
  std::string folder = to_utf8(path, int(wcslen(path)));
  CoTaskMemFree(path);
  return folder;
}

std::string settings_file(const std::string& home, std::string_view file_name) {
  return home + "\\AppData\\Roaming\\Docker\\" + std::string(file_name);
}

std::string program_path(const std::string& install_location) {
  if (install_location.empty()) return "Docker Desktop.exe";
  const char last = install_location.back();
  return install_location + (last == '\\' || last == '/' ? "" : "\\") + "Docker Desktop.exe";
}

status start_program(const std::string& program) {
  std::wstring path = to_wide(program);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return fail(system_message(GetLastError()));
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ok_status();
}

}  // namespace docker_desktop
