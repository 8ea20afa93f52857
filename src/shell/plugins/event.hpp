// App events between the page and the native side: listen, unlisten, emit.
#pragma once

#include "shell/core/plugin.hpp"

namespace shell::plugins {

plugin event_plugin();

}  // namespace shell::plugins
