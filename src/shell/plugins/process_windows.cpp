// Windows body of the restart (not part of the Linux build): start a new
// copy, then end this one.
#include "shell/plugins/process.hpp"

#include <windows.h>

#include <cstdlib>

namespace shell::plugins {

std::vector<std::string> own_arguments() { return {}; }

status restart_process(const std::string& executable, const std::vector<std::string>&) {
  STARTUPINFOA startup{sizeof startup};
  PROCESS_INFORMATION info{};
  std::string command = "\"" + executable + "\"";
  if (!CreateProcessA(executable.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    return fail("Failed to restart the application: error " + std::to_string(GetLastError()));
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  std::exit(0);
}

}  // namespace shell::plugins
