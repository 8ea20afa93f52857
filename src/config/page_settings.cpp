#include "config/page_settings.hpp"

#include <nlohmann/json.hpp>

#include "config/settings.hpp"

namespace config {

std::string page_settings_script(bool automation) {
  nlohmann::ordered_json values = {
      {"CLIENT_IDENTIFIER", setting("CLIENT_IDENTIFIER")},
      {"DOCKER_DOCS_URL", setting("DOCKER_DOCS_URL")},
      {"DEFAULT_MODEL_ID", setting("DEFAULT_MODEL_ID")},
  };
  // Shortened periods of the job loop, for tests only.
  if (automation) values["TEST_JOB_LOOP_PERIODS"] = setting("TEST_JOB_LOOP_PERIODS");
  return "Object.defineProperty(window, \"__zeva_settings\", {value: Object.freeze(" +
         values.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
         "), configurable: false, writable: false});";
}

}  // namespace config
