#include "config/env_config.hpp"

#include <nlohmann/json.hpp>

#include "config/settings.hpp"

namespace {

// Visits every field with its name, in declaration order.
template <class Config, class Visit>
void for_each_field(Config& c, Visit&& visit) {
  visit("APP_SOCKET_URL", c.APP_SOCKET_URL);
  visit("APP_SOCKET_USERNAME", c.APP_SOCKET_USERNAME);
  visit("APP_SOCKET_PASSWORD", c.APP_SOCKET_PASSWORD);
  visit("ACCOUNT_SERVICE_NAME", c.ACCOUNT_SERVICE_NAME);
  visit("ZEVA_AI_API_KEY", c.ZEVA_AI_API_KEY);
  visit("ENV", c.ENV);
  visit("JOB_LOG_SOCKET_URL", c.JOB_LOG_SOCKET_URL);
  visit("JOB_LOG_SOCKET_USERNAME", c.JOB_LOG_SOCKET_USERNAME);
  visit("JOB_LOG_SOCKET_PASSWORD", c.JOB_LOG_SOCKET_PASSWORD);
  visit("ZEVA_AI_BASE_URL", c.ZEVA_AI_BASE_URL);
  visit("ACCOUNT_BASE_URL", c.ACCOUNT_BASE_URL);
  visit("WEBSITE_BUY_NODE_URL", c.WEBSITE_BUY_NODE_URL);
  visit("ACCOUNT_LOGIN_BASE_URL", c.ACCOUNT_LOGIN_BASE_URL);
}

}  // namespace

result<EnvConfig> EnvConfig::make(const std::string& environment) {
  if (environment != "PRODUCTION") return fail("Invalid environment");
  EnvConfig c;
  for_each_field(c, [](const char* key, std::string& value) { value = config::setting(key); });
  c.ENV = environment;
  return c;
}

std::string env_config_json(const EnvConfig& config) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for_each_field(config, [&](const char* key, const std::string& value) { object[key] = value; });
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
