#include "config/page_settings.hpp"

#include <nlohmann/json.hpp>

#include "config/settings.hpp"

namespace config {

std::string page_settings_script() {
  nlohmann::ordered_json values = {
      {"CLIENT_IDENTIFIER", setting("CLIENT_IDENTIFIER")},
      {"DOCKER_DOCS_URL", setting("DOCKER_DOCS_URL")},
  };
  return "Object.defineProperty(window, \"__zeva_settings\", {value: Object.freeze(" +
         values.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
         "), configurable: false, writable: false});";
}

}  // namespace config
