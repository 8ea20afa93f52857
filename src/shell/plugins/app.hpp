// The application's identity for the page: name, version, identifier and
// the default window icon.
#pragma once

#include <string>

#include "shell/core/plugin.hpp"
#include "shell/plugins/resources.hpp"

namespace shell::plugins {

// The 32 x 32 window icon carried in the program.
image_resource default_window_icon();

struct app_identity {
  std::string name;        // "Zeva AI"
  std::string version;     // "0.2.2"
  std::string identifier;  // "com.mervane.zevai.desktop"
};

// "name", "version", "identifier", "default_window_icon" (a handle on the
// icon image, for the tray).
shell::plugin app_plugin(app_identity identity);

}  // namespace shell::plugins
