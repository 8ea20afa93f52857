#include "config/page_settings.hpp"

#include <nlohmann/json.hpp>

#include "config/settings.hpp"

namespace config {

std::string page_settings_script(bool automation) {
  nlohmann::ordered_json values = {
      {"CLIENT_IDENTIFIER", setting("CLIENT_IDENTIFIER")},
      {"DEFAULT_MODEL_ID", setting("DEFAULT_MODEL_ID")},
      {"DOCKER_DOCS_URL", setting("DOCKER_DOCS_URL")},
      {"REPORT_DSN", setting("REPORT_DSN")},
      {"ANALYTICS_MEASUREMENT_ID", setting("ANALYTICS_MEASUREMENT_ID")},
      {"ANALYTICS_SCRIPT_URL", setting("ANALYTICS_SCRIPT_URL")},
      {"PAGE_START_DEADLINE_MS", setting("PAGE_START_DEADLINE_MS")},
  };
  // Shortened periods of the job loop and of the analytics heartbeat, for
  // tests only.
  if (automation) {
    values["TEST_JOB_LOOP_PERIODS"] = setting("TEST_JOB_LOOP_PERIODS");
    values["TEST_HEARTBEAT_MS"] = setting("TEST_HEARTBEAT_MS");
  }
  return "Object.defineProperty(window, \"__zeva_settings\", {value: Object.freeze(" +
         values.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
         "), configurable: false, writable: false});";
}

}  // namespace config
