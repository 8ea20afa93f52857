#include "config/page_settings.hpp"

#include <nlohmann/json.hpp>

#include "config/settings.hpp"

namespace config {

std::string page_settings_script(bool test_automation) {
  nlohmann::ordered_json values = {
      {"CLIENT_IDENTIFIER", setting("CLIENT_IDENTIFIER")},
      {"REPORT_DSN", setting("REPORT_DSN")},
      {"ANALYTICS_MEASUREMENT_ID", setting("ANALYTICS_MEASUREMENT_ID")},
      {"ANALYTICS_SCRIPT_URL", setting("ANALYTICS_SCRIPT_URL")},
  };
  // Tests shorten the analytics heartbeat; an ordinary start ignores it.
  if (test_automation) values["TEST_HEARTBEAT_MS"] = setting("TEST_HEARTBEAT_MS");
  return "Object.defineProperty(window, \"__zeva_settings\", {value: Object.freeze(" +
         values.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
         "), configurable: false, writable: false});";
}

}  // namespace config
