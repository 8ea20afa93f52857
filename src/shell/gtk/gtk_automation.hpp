// The WebDriver automation session (WebKitWebDriver), allowed only behind the
// test flag: it drives the main window's view.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace shell::gtk {

struct automation_target {
  std::string application_name;
  // The view a session drives; set once the main window is made.
  WebKitWebView* view = nullptr;
};

// Main thread. Lets the context accept automation sessions for `target`,
// which outlives the context.
void allow_automation(WebKitWebContext* context, automation_target& target);

}  // namespace shell::gtk
