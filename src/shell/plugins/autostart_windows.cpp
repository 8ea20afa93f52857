// Windows bodies of start at sign-in (not part of the Linux build): the value
// named after the product under HKCU\...\CurrentVersion\Run, holding the
// quoted executable and no arguments.
#include "shell/plugins/autostart.hpp"

#include <windows.h>

namespace shell::plugins {
namespace {

constexpr const char* run_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace

std::filesystem::path default_autostart_directory() { return {}; }

result<bool> autostart_is_enabled(const autostart_target& target) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, run_key, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  LONG found = RegQueryValueExA(key, target.name.c_str(), nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return found == ERROR_SUCCESS;
}

status autostart_enable(const autostart_target& target) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, run_key, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return fail("Failed to enable autostart: cannot open the Run key");
  }
  std::string command = "\"" + target.executable + "\"";
  LONG set = RegSetValueExA(key, target.name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(command.c_str()),
                            static_cast<DWORD>(command.size() + 1));
  RegCloseKey(key);
  if (set != ERROR_SUCCESS) return fail("Failed to enable autostart: error " + std::to_string(set));
  return ok_status();
}

status autostart_disable(const autostart_target& target) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, run_key, 0, KEY_WRITE, &key) != ERROR_SUCCESS) {
    return ok_status();
  }
  LONG removed = RegDeleteValueA(key, target.name.c_str());
  RegCloseKey(key);
  if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) {
    return fail("Failed to disable autostart: error " + std::to_string(removed));
  }
  return ok_status();
}

}  // namespace shell::plugins
