// Opening of external addresses with the system's default handler, within
// the granted scope of addresses.
#pragma once

#include <string>

#include "shell/core/grants.hpp"
#include "shell/core/plugin.hpp"

namespace shell::plugins {

// The OS body (opener_linux.cpp, opener_windows.cpp): hands the address to
// the default handler of its scheme, never through a shell command line.
status open_with_default_handler(const std::string& url);

// "open_url" {url}: refused with "Not allowed to open url {url}" outside the
// scope.
shell::plugin opener_plugin(shell::url_scope scope);

}  // namespace shell::plugins
