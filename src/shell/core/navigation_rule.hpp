// Where a web view may go.
#pragma once

#include <string_view>

namespace shell {

enum class navigation_kind {
  in_view,     // the view's own document changes
  new_window,  // the page asks for a window of its own
};

// Only the view itself goes, and only to the page origin: any other
// address, and any new window, is refused.
bool allows_navigation(navigation_kind kind, std::string_view target_uri);

}  // namespace shell
