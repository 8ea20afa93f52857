// Windows body of the install (not part of the Linux build): the verified
// package is an installer, written to the temporary folder and started in
// its passive mode (progress only, no questions); this process then ends so
// that the installer can replace it.
#include "shell/plugins/updater.hpp"

#include <windows.h>

#include <cstdlib>
#include <fstream>

namespace shell::plugins {

status install_update(const std::string& package, const updater_config&) {
  char folder[MAX_PATH + 1] = {};
  if (!GetTempPathA(sizeof folder, folder))
    return fail("Failed to install the update: no temporary folder");
  std::string path = std::string(folder) + "zeva-ai-update.exe";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(package.data(), static_cast<std::streamsize>(package.size()));
    if (!out) return fail("Failed to install the update: cannot write " + path);
  }
  std::string command = "\"" + path + "\" /P /R";
  STARTUPINFOA startup{sizeof startup};
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info)) {
    return fail("Failed to install the update: error " + std::to_string(GetLastError()));
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  std::exit(0);
}

}  // namespace shell::plugins
