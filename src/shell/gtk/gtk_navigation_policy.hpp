// Keeps a web view on the asset origin (navigation_rule.hpp).
#pragma once

#include <webkit2/webkit2.h>

namespace shell::gtk {

// Main thread, before the view loads its page. Decides every navigation and
// new-window request of the view by the navigation rule; the other policy
// decisions keep WebKit's default.
void enforce_navigation_policy(WebKitWebView* view);

}  // namespace shell::gtk
