// Serves the embedded asset table on the web context's "app" scheme.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/core/asset_table.hpp"

namespace shell::gtk {

// Registers the scheme once, before any web view, as secure and CORS-enabled.
void register_asset_scheme(WebKitWebContext* context, const asset_table& assets);

}  // namespace shell::gtk
