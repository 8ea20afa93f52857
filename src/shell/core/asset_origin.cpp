#include "shell/core/asset_origin.hpp"

namespace shell {

bool on_asset_origin(std::string_view uri) {
  return uri.starts_with(asset_origin) &&
         (uri.size() == asset_origin.size() || uri[asset_origin.size()] == '/');
}

}  // namespace shell
