// Facts about the operating system for the page: seven placed in the page
// before it loads, the host name and the locale on request.
#pragma once

#include <optional>
#include <string>

#include "shell/core/plugin.hpp"

namespace shell::plugins {

struct os_facts {
  std::string eol;            // "\n"
  std::string os_type;        // "linux"
  std::string platform;       // "linux"
  std::string family;         // "unix"
  std::string version;        // "12"
  std::string arch;           // "x86_64"
  std::string exe_extension;  // ""
};

// The OS bodies (os_linux.cpp, os_windows.cpp).
os_facts read_os_facts();
std::string read_hostname();
// A BCP 47 tag ("en-US"), or nothing when the system names no language.
std::optional<std::string> read_locale();

// The script that defines `window.__zeva_os` with the seven facts.
std::string os_facts_script(const os_facts& facts);

shell::plugin os_plugin();

}  // namespace shell::plugins
