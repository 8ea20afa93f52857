#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "shell/plugins/os.hpp"

namespace shell::plugins {
namespace {

// VERSION_ID of /etc/os-release, unquoted; the kernel release without it.
std::string os_version() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VERSION_ID=", 0) != 0) continue;
    std::string value = line.substr(11);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) {
      value = value.substr(1, value.size() - 2);
    }
    if (!value.empty()) return value;
  }
  utsname names{};
  return uname(&names) == 0 ? names.release : "Unknown";
}

}  // namespace

os_facts read_os_facts() {
  utsname names{};
  std::string arch = uname(&names) == 0 ? names.machine : "unknown";
  return os_facts{"\n", "linux", "linux", "unix", os_version(), arch, ""};
}

std::string read_hostname() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::optional<std::string> read_locale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string tag = value;
    tag = tag.substr(0, tag.find_first_of(".@"));
    if (tag == "C" || tag == "POSIX" || tag.empty()) return std::nullopt;
    for (char& c : tag) {
      if (c == '_') c = '-';
    }
    return tag;
  }
  return std::nullopt;
}

}  // namespace shell::plugins
