// Settings of the page that are not part of the environment configuration,
// placed in the page before it loads.
#pragma once

#include <string>

namespace config {

// A document-start script that defines the frozen object
// window.__zeva_settings with the page's settings. Under test automation it
// also carries TEST_JOB_LOOP_PERIODS.
std::string page_settings_script(bool automation);

}  // namespace config
