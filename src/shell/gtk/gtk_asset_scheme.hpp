// Serves the page's files (the embedded asset table) on the web context's
// "app" scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "shell/core/asset_request.hpp"
#include "shell/core/one_shot_bytes.hpp"

namespace shell::gtk {

struct asset_source {
  asset_lookup assets;
  // The Content-Security-Policy header of an HTML document, given its table
  // path and its text; unset or empty: no header.
  std::function<std::string(std::string_view path, std::string_view document)> document_policy;
  // Bytes served once under their one-shot paths, to the asset origin's own
  // pages only; unset: none.
  one_shot_bytes* handoffs = nullptr;
};

// Registers the scheme once, before any web view, as secure and CORS-enabled.
// `source` outlives the context.
void register_asset_scheme(WebKitWebContext* context, const asset_source& source);

}  // namespace shell::gtk
