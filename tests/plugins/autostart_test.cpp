#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "plugin_router.hpp"
#include "shell/plugins/autostart.hpp"
#include "test_app.hpp"

namespace {

using namespace shell::plugins;
namespace fs = std::filesystem;

TEST(desktop_exec_quote, quotes_per_the_desktop_entry_rules) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/zeva/ZEVA_AI", R"("/opt/zeva/ZEVA_AI")"},
      {"/opt/Zeva AI/ZEVA_AI", R"("/opt/Zeva AI/ZEVA_AI")"},
      {"/a\"b", R"("/a\\"b")"},
      {"/a\\b", R"("/a\\\\b")"},
      {"/a$b`c", R"("/a\\$b\\`c")"},
      {"/100%/x", R"("/100%%/x")"},
      {"/a'b;c|d&e", R"("/a'b;c|d&e")"},
  };
  for (const auto& [path, quoted] : cases) EXPECT_EQ(desktop_exec_quote(path), quoted) << path;
}

TEST(autostart_entry, starts_the_executable_with_no_arguments) {
  EXPECT_EQ(
      autostart_entry("Zeva AI", "/opt/Zeva AI/ZEVA_AI"),
      "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Zeva AI\nComment=Zeva AI at sign-in\n"
      "Exec=\"/opt/Zeva AI/ZEVA_AI\"\nStartupNotify=false\nTerminal=false\n");
}

struct autostart_commands : ::testing::Test {
  fs::path root = fs::temp_directory_path() / ("zeva-autostart-" + std::to_string(getpid()));
  autostart_target target{"Zeva AI", "/opt/zeva/ZEVA_AI", root / "autostart"};
  test_support::test_app t;
  shell::command_router router;

  void SetUp() override { test_support::install_plugin(router, t.app, autostart_plugin(target)); }
  void TearDown() override { fs::remove_all(root); }
  std::string entry_text() {
    std::ifstream in(root / "autostart" / "Zeva AI.desktop");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(autostart_commands, enable_and_disable_switch_the_entry) {
  EXPECT_EQ(t.call(router, "plugin:autostart|is_enabled").payload, "false");
  auto enabled = t.call(router, "plugin:autostart|enable");
  ASSERT_TRUE(enabled.ok) << enabled.payload;
  EXPECT_EQ(t.call(router, "plugin:autostart|is_enabled").payload, "true");
  EXPECT_EQ(entry_text(), autostart_entry("Zeva AI", "/opt/zeva/ZEVA_AI"));
  EXPECT_TRUE(t.call(router, "plugin:autostart|enable").ok);  // again: same entry
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "autostart"), fs::directory_iterator()), 1);

  EXPECT_EQ(t.call(router, "plugin:autostart|disable").payload, "null");
  EXPECT_EQ(t.call(router, "plugin:autostart|is_enabled").payload, "false");
  EXPECT_TRUE(t.call(router, "plugin:autostart|disable").ok);  // already off
}

TEST_F(autostart_commands, a_folder_that_cannot_be_made_fails_clearly_and_changes_nothing) {
  fs::create_directories(root);
  std::ofstream(root / "autostart") << "a file in the way";
  auto enabled = t.call(router, "plugin:autostart|enable");
  EXPECT_FALSE(enabled.ok);
  EXPECT_EQ(enabled.payload.rfind("Failed to enable autostart: ", 0), 0u) << enabled.payload;
  EXPECT_EQ(t.call(router, "plugin:autostart|is_enabled").payload, "false");
}

TEST(autostart_enable, refuses_a_path_with_a_control_character) {
  fs::path root = fs::temp_directory_path() / ("zeva-autostart-nl-" + std::to_string(getpid()));
  autostart_target target{"Zeva AI", "/opt/a\nExec=/bin/evil", root};
  auto done = autostart_enable(target);
  EXPECT_FALSE(done.ok());
  EXPECT_FALSE(fs::exists(root / "Zeva AI.desktop"));
  fs::remove_all(root);
}

TEST(autostart_directory, follows_xdg_config_home) {
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(default_autostart_directory(), fs::path("/x/config/autostart"));
  setenv("XDG_CONFIG_HOME", "relative", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(default_autostart_directory(), fs::path("/home/u/.config/autostart"));
}

}  // namespace
