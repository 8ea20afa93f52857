#include "shell/core/page_origin.hpp"

#include "shell/core/asset_origin.hpp"

namespace shell {

std::string_view page_origin() {
#ifdef ZEVA_DEV_SERVER_ORIGIN
  return ZEVA_DEV_SERVER_ORIGIN;
#else
  return asset_origin;
#endif
}

std::string page_pattern() { return origin_pattern(page_origin()); }

std::string asset_address(std::string_view path) {
  if (page_origin() == asset_origin) return std::string(path);
  return std::string(asset_origin) + std::string(path);
}

bool on_page_origin(std::string_view uri) { return on_origin(page_origin(), uri); }

}  // namespace shell
