#include "shell/core/navigation_rule.hpp"

#include "shell/core/asset_origin.hpp"

namespace shell {

bool allows_navigation(navigation_kind kind, std::string_view target_uri) {
  return kind == navigation_kind::in_view && on_asset_origin(target_uri);
}

}  // namespace shell
