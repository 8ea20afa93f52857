#include "shell/core/navigation_rule.hpp"

#include "shell/core/page_origin.hpp"

namespace shell {

bool allows_navigation(navigation_kind kind, std::string_view target_uri) {
  return kind == navigation_kind::in_view && on_page_origin(target_uri);
}

}  // namespace shell
