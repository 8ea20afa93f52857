// The application's identity for the page: name, version, identifier and
// the default window icon.
#pragma once

#include "shell/core/plugin.hpp"
#include "shell/plugins/resources.hpp"

namespace shell::plugins {

// The 32 x 32 window icon carried in the program.
image_resource default_window_icon();

// "name", "version", "identifier", "default_window_icon" (a handle on the
// icon image, for the tray).
shell::plugin app_plugin();

}  // namespace shell::plugins
