// The origin the page is served from, and whether an address lies on it.
#pragma once

#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view asset_origin = "app://localhost";

// Whether `uri` is `origin` ("scheme://host[:port]") itself or an address
// below it.
bool on_origin(std::string_view origin, std::string_view uri);

// "scheme://host/*" of an origin "scheme://host[:port]": the form of the web
// view's script allow-lists, which match on scheme and host alone.
std::string origin_pattern(std::string_view origin);

// Whether `uri` is the asset origin itself or an address below it
// ("app://localhost/index.html"); "app://localhost.example/" is not.
bool on_asset_origin(std::string_view uri);

}  // namespace shell
