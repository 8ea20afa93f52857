#include "shell/core/asset_origin.hpp"

namespace shell {

bool on_origin(std::string_view origin, std::string_view uri) {
  return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

std::string origin_pattern(std::string_view origin) {
  const auto host = origin.find("://");
  // The port's colon comes after the host, and after the brackets of an IPv6 one.
  const auto host_end = host == std::string_view::npos ? host : origin.find(']', host);
  const auto port =
      host == std::string_view::npos
          ? host
          : origin.find(':', host_end == std::string_view::npos ? host + 3 : host_end);
  return std::string(origin.substr(0, port)) + "/*";
}

bool on_asset_origin(std::string_view uri) { return on_origin(asset_origin, uri); }

}  // namespace shell
