// The web context every window's view shares: where it keeps its data, and
// the asset scheme it serves the page from.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/gtk/gtk_asset_scheme.hpp"

namespace shell::gtk {

// Main thread, before the first view. The views keep local storage and
// caches in the two folders; `assets` outlives the context.
gobject_ptr<WebKitWebContext> make_web_context(const std::string& data_directory,
                                               const std::string& cache_directory,
                                               const asset_source& assets);

}  // namespace shell::gtk
