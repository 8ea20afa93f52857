#include "config/env_config.hpp"
#include "config/page_settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(EnvConfig, OnlyProductionHasAValueSet) {
  for (const char* name : {"production", "PRODUCTION ", "DEVELOPMENT", ""}) {
    auto config = EnvConfig::make(name);
    ASSERT_FALSE(config) << name;
    EXPECT_EQ(config.error(), "Invalid environment");
  }
  auto config = EnvConfig::make("PRODUCTION");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->ENV, "PRODUCTION");
}

TEST(EnvConfig, JsonKeepsOrderAndEscapes) {
  setenv("APP_SOCKET_URL", "https://a\"b\\c", 1);
  setenv("ACCOUNT_LOGIN_BASE_URL", "https://login", 1);
  auto config = EnvConfig::make("PRODUCTION");
  unsetenv("APP_SOCKET_URL");
  unsetenv("ACCOUNT_LOGIN_BASE_URL");
  ASSERT_TRUE(config);
  const std::string json = env_config_json(*config);
  EXPECT_TRUE(json.starts_with(R"({"APP_SOCKET_URL":"https://a\"b\\c","APP_SOCKET_USERNAME":)"))
      << json;
  EXPECT_TRUE(json.ends_with(R"("ACCOUNT_LOGIN_BASE_URL":"https://login"})")) << json;
  EXPECT_EQ(json.find(' '), std::string::npos);
  const char* keys[] = {
      "APP_SOCKET_URL",        "APP_SOCKET_USERNAME",     "APP_SOCKET_PASSWORD",
      "ACCOUNT_SERVICE_NAME",  "ZEVA_AI_API_KEY",         "ENV",
      "JOB_LOG_SOCKET_URL",    "JOB_LOG_SOCKET_USERNAME", "JOB_LOG_SOCKET_PASSWORD",
      "ZEVA_AI_BASE_URL",      "ACCOUNT_BASE_URL",        "WEBSITE_BUY_NODE_URL",
      "ACCOUNT_LOGIN_BASE_URL"};
  std::size_t at = 0;
  for (const char* key : keys) {
    auto found = json.find(std::string("\"") + key + "\":", at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found + 1;
  }
}

TEST(PageSettings, ReportAndAnalyticsSettingsAndTheTestPeriodOnlyUnderAutomation) {
  setenv("REPORT_DSN", "http://0123456789abcdef0123456789abcdef@127.0.0.1:9/1", 1);
  setenv("ANALYTICS_MEASUREMENT_ID", "G-TEST", 1);
  setenv("ANALYTICS_SCRIPT_URL", "http://127.0.0.1:9/gtag/js", 1);
  setenv("TEST_HEARTBEAT_MS", "500", 1);
  setenv("PAGE_START_DEADLINE_MS", "2500", 1);
  const std::string automated = config::page_settings_script(true);
  const std::string ordinary = config::page_settings_script(false);
  for (const char* name : {"REPORT_DSN", "ANALYTICS_MEASUREMENT_ID", "ANALYTICS_SCRIPT_URL",
                           "TEST_HEARTBEAT_MS", "PAGE_START_DEADLINE_MS"}) {
    unsetenv(name);
  }
  for (const auto& script : {automated, ordinary}) {
    EXPECT_NE(
        script.find(R"("REPORT_DSN":"http://0123456789abcdef0123456789abcdef@127.0.0.1:9/1")"),
        std::string::npos)
        << script;
    EXPECT_NE(
        script.find(
            R"("ANALYTICS_MEASUREMENT_ID":"G-TEST","ANALYTICS_SCRIPT_URL":"http://127.0.0.1:9/gtag/js")"),
        std::string::npos)
        << script;
    EXPECT_NE(script.find(R"("PAGE_START_DEADLINE_MS":"2500")"), std::string::npos) << script;
  }
  EXPECT_NE(automated.find(R"("TEST_HEARTBEAT_MS":"500")"), std::string::npos) << automated;
  EXPECT_EQ(ordinary.find("TEST_HEARTBEAT_MS"), std::string::npos) << ordinary;
}

}  // namespace
