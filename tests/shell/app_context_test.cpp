// The application context is fixed by the build: the process environment
// changes it only when test automation asks for that.
#include <gtest/gtest.h>

#include <cstdlib>

#include "config/settings.hpp"
#include "context/app_context.hpp"

namespace {

const char* const overridable[] = {"WINDOW_TAGLINE", "UPDATE_HOST", "UPDATE_PUBKEY"};

// Each test starts with the three names set and ends with them unset, so these values can't reach
// a later test in the same process.
struct environment_set : ::testing::Test {
  void SetUp() override {
    // The last argument, 1, makes setenv replace a value the process already had; with 0 that
    // value would stay and the expectations below would not match.
    setenv("WINDOW_TAGLINE", "Tagline from the environment", 1);
    setenv("UPDATE_HOST", "https://elsewhere.example.invalid", 1);
    setenv("UPDATE_PUBKEY", "a-key-from-the-environment", 1);
  }
  void TearDown() override {
    for (const char* name : overridable) unsetenv(name);
  }
};

// at() throws when the window or key is absent, so a context with a missing part fails the test
// instead of giving an empty string.
std::string title_of(const app_context& context) { return context.windows.at(0).title; }
std::string endpoint_of(const app_context& context) {
  return context.plugin_settings.at("updater").at("endpoints").at(0).get<std::string>();
}
std::string pubkey_of(const app_context& context) {
  return context.plugin_settings.at("updater").at("pubkey").get<std::string>();
}

}  // namespace

TEST_F(environment_set, the_built_context_takes_nothing_from_the_environment) {
  const app_context context = build_app_context();
  EXPECT_EQ(title_of(context), "Zeva AI - " + config::build_setting("WINDOW_TAGLINE"));
  EXPECT_EQ(endpoint_of(context),
            config::build_setting("UPDATE_HOST") + "/zeva-desktop/production/windows/version.json");
  EXPECT_EQ(pubkey_of(context), config::build_setting("UPDATE_PUBKEY"));
  // The equality above would still hold if build_setting itself read the environment; this line
  // rules that out for the key.
  EXPECT_NE(pubkey_of(context), "a-key-from-the-environment");
  EXPECT_EQ(context.package.description, package_description);
}

TEST_F(environment_set, test_automation_takes_the_environments_values) {
  app_context context = build_app_context();
  apply_test_environment(context);
  EXPECT_EQ(title_of(context), "Zeva AI - Tagline from the environment");
  EXPECT_EQ(endpoint_of(context),
            "https://elsewhere.example.invalid/zeva-desktop/production/windows/version.json");
  EXPECT_EQ(pubkey_of(context), "a-key-from-the-environment");
  // The override changes values inside the updater settings one by one, so a neighbour such as
  // installMode has to survive it.
  EXPECT_EQ(context.plugin_settings.at("updater").at("windows").at("installMode"), "passive");
}

TEST(app_context_test_environment, names_the_environment_does_not_set_keep_the_built_values) {
  // Without the fixture, the names may still come from the shell that started the tests, so they
  // are cleared first.
  for (const char* name : overridable) unsetenv(name);
  const app_context built = build_app_context();
  app_context context = build_app_context();
  apply_test_environment(context);
  EXPECT_EQ(title_of(context), title_of(built));
  EXPECT_EQ(context.plugin_settings, built.plugin_settings);
}
