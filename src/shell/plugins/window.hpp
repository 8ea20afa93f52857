// The page's requests on its windows: show, hide, focus, close.
#pragma once

#include "shell/core/plugin.hpp"

namespace shell::plugins {

plugin window_plugin();

}  // namespace shell::plugins
