#include "docker/image_reference.hpp"

image_reference parse_image_reference(std::string_view text) {
  image_reference ref;
  std::string_view named = text;
  if (auto at = text.find('@'); at != std::string_view::npos) {
    ref.digest = std::string(text.substr(at + 1));
    named = text.substr(0, at);
  }
  const auto slash = named.rfind('/');
  const auto colon = named.rfind(':');
  const bool has_tag =
      colon != std::string_view::npos && (slash == std::string_view::npos || colon > slash);
  if (has_tag) {
    if (colon + 1 < named.size()) ref.tag = std::string(named.substr(colon + 1));
    named = named.substr(0, colon);
  }
  ref.repository = std::string(named);
  return ref;
}
