/*
 * Drives the app, resources, os and process plugins through a command router and compares the JSON
 * text each command answers. The fixture installs them into one test application, so a handle made
 * by one plugin can be closed by another. Exit codes are collected in a list, which lets a test
 * request an exit and go on. Three tests go around the router and call the locale, restart and
 * argument functions directly.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "plugin_router.hpp"
#include "shell/plugins/app.hpp"
#include "shell/plugins/os.hpp"
#include "shell/plugins/process.hpp"
#include "shell/plugins/resources.hpp"
#include "test_app.hpp"

namespace {

using namespace shell::plugins;

struct plugins : ::testing::Test {
  test_support::test_app t;
  shell::command_router router;
  std::vector<int> exit_codes;

  void SetUp() override {
    test_support::install_plugin(router, t.app, resources_plugin());
    test_support::install_plugin(router, t.app,
                                 app_plugin({"Zeva AI", "0.2.2", "com.mervane.zevai.desktop"}));
    test_support::install_plugin(router, t.app, os_plugin());
    t.app.set_exit_handler([this](int code) { exit_codes.push_back(code); });
    // This path does not exist, so a restart command fails and the test process survives to read
    // the answer.
    test_support::install_plugin(router, t.app, process_plugin("/nonexistent/ZEVA_AI"));
  }
};

TEST_F(plugins, app_answers_its_identity) {
  EXPECT_EQ(t.call(router, "plugin:app|name").payload, "\"Zeva AI\"");
  EXPECT_EQ(t.call(router, "plugin:app|version").payload, "\"0.2.2\"");
  EXPECT_EQ(t.call(router, "plugin:app|identifier").payload, "\"com.mervane.zevai.desktop\"");
}

TEST_F(plugins, the_window_icon_is_a_32_pixel_rgba_image_behind_a_handle) {
  auto icon = t.call(router, "plugin:app|default_window_icon");
  ASSERT_TRUE(icon.ok) << icon.payload;
  // The answer is the bare handle number as text, so it parses without a JSON reader.
  auto rid = std::stoul(icon.payload);
  auto image = resources_of(t.app).get<image_resource>(static_cast<std::uint32_t>(rid));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 32u);
  EXPECT_EQ(image->height, 32u);
  // Four bytes for each pixel: 32 * 32 * 4 = 4096.
  EXPECT_EQ(image->rgba.size(), 4096u);

  EXPECT_EQ(t.call(router, "plugin:resources|close", {{"rid", rid}}).payload, "null");
  EXPECT_FALSE(resources_of(t.app).get<image_resource>(static_cast<std::uint32_t>(rid)));
  // A handle is good for one close; the second must fail, not pass quietly.
  auto again = t.call(router, "plugin:resources|close", {{"rid", rid}});
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.payload, "resource id " + std::to_string(rid) + " is invalid");
  auto bad = t.call(router, "plugin:resources|close", {{"rid", "one"}});
  EXPECT_FALSE(bad.ok);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the parser's own detail free.
  EXPECT_EQ(bad.payload.rfind("invalid args `rid` for command `plugin:resources|close`", 0), 0u)
      << bad.payload;
}

TEST_F(plugins, os_facts_and_queries) {
  EXPECT_EQ(t.call(router, "plugin:os|platform").payload, "\"linux\"");
  EXPECT_EQ(t.call(router, "plugin:os|family").payload, "\"unix\"");
  EXPECT_EQ(t.call(router, "plugin:os|exe_extension").payload, "\"\"");
  char host[256] = {};
  // The last byte stays zero, so a host name cut to fit is still terminated.
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(t.call(router, "plugin:os|hostname").payload, "\"" + std::string(host) + "\"");

  auto script = os_plugin().page_scripts.at(0);
  EXPECT_NE(script.find("window, \"__zeva_os\""), std::string::npos);
  // The expected text stops before the version's value, which differs between machines.
  EXPECT_NE(
      script.find(R"({"eol":"\n","os_type":"linux","platform":"linux","family":"unix","version":)"),
      std::string::npos)
      << script;
}

TEST(os_locale, reads_the_language_settings_as_a_tag) {
  // The columns are LC_ALL, LC_MESSAGES, LANG and the expected tag, with the earlier variable
  // winning. Encoding and modifier are dropped: de_DE.UTF-8@euro gives de-DE. C and POSIX name no
  // language and give no tag.
  const std::tuple<const char*, const char*, const char*, std::optional<std::string>> cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", "en-US"},
      {"de_DE.UTF-8@euro", nullptr, "en_US.UTF-8", "de-DE"},
      {nullptr, "fr_FR", "en_US.UTF-8", "fr-FR"},
      {nullptr, nullptr, "C.UTF-8", std::nullopt},
      {nullptr, nullptr, "POSIX", std::nullopt},
      {nullptr, nullptr, nullptr, std::nullopt},
  };
  for (const auto& [all, messages, lang, tag] : cases) {
    for (auto [name, value] :
         {std::pair{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}}) {
      // A null column removes the variable, so neither the previous row nor the caller's
      // environment shows through.
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
    EXPECT_EQ(read_locale(), tag);
  }
}

TEST_F(plugins, process_exit_ends_the_loop_with_the_code) {
  EXPECT_TRUE(t.call(router, "plugin:process|exit", {{"code", 0}}).ok);
  EXPECT_TRUE(t.call(router, "plugin:process|exit", {{"code", 3}}).ok);
  EXPECT_EQ(exit_codes, (std::vector<int>{0, 3}));
  auto missing = t.call(router, "plugin:process|exit", nlohmann::json::object());
  EXPECT_EQ(missing.payload,
            "invalid args `code` for command `plugin:process|exit`: command plugin:process|exit "
            "missing required key code");
}

TEST_F(plugins, a_failed_restart_answers_its_cause) {
  auto restarted = t.call(router, "plugin:process|restart");
  EXPECT_FALSE(restarted.ok);
  EXPECT_EQ(restarted.payload, "Failed to restart the application: No such file or directory");
}

TEST(process_restart, replaces_the_process_image) {
  pid_t child = fork();
  // A successful restart never returns, so _exit is reached only on failure, with a code other
  // than the expected 7. _exit also skips the exit handlers and buffers inherited from the parent.
  if (child == 0) {
    auto restarted = restart_process("/bin/sh", {"sh", "-c", "exit 7"});
    _exit(restarted.ok() ? 1 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(process_arguments, are_read_back_whole) {
  auto args = own_arguments();
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args[0].find("plugins_test"), std::string::npos);
}

}  // namespace
