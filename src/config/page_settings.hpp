// Settings of the page that are not part of the environment configuration,
// placed in the page before it loads.
#pragma once

#include <string>

namespace config {

// A document-start script that defines the frozen object
// window.__zeva_settings with the page's settings; the test-only settings
// only when the client runs under test automation.
std::string page_settings_script(bool test_automation);

}  // namespace config
