// The origin the page's documents are loaded from: the asset origin, or in a
// developer build (the CMake option ZEVA_DEV_SERVER) the development server,
// which serves the page's sources with hot reload. Only a document of this
// origin gets the bridge, has its calls taken and may be navigated to; a
// release build never leaves the asset origin.
#pragma once

#include <string>
#include <string_view>

namespace shell {

std::string_view page_origin();

// The page origin as a pattern of the web view's script allow-lists:
// "scheme://host/*" (such a pattern names no port).
std::string page_pattern();

// How the page names `path` of the asset origin: the path itself when the
// page is on that origin, else the whole address.
std::string asset_address(std::string_view path);

// Whether `uri` is the page origin itself or an address below it.
bool on_page_origin(std::string_view uri);

}  // namespace shell
