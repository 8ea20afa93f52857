// The origin the page is served from, and whether an address lies on it.
#pragma once

#include <string_view>

namespace shell {

inline constexpr std::string_view asset_origin = "app://localhost";

// Whether `uri` is the asset origin itself or an address below it
// ("app://localhost/index.html"); "app://localhost.example/" is not.
bool on_asset_origin(std::string_view uri);

}  // namespace shell
