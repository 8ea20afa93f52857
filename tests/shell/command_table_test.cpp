#include "lib/command_table.hpp"

#include <gtest/gtest.h>

namespace {

result<shell::json_text> answers_null(const shell::invocation&, shell::app_handle&) {
  return shell::json_null();
}

TEST(CommandTable, EachNameIsFiledOnceAndAClashFailsTheInstall) {
  struct row {
    const char* taken;  // a name the router holds before the table goes in; empty: none
    bool installs;
    std::string error;
  };
  const row rows[] = {
      {"", true, ""},
      {"plugin:window|show", true, ""},
      {"load_env_config", false, "the command load_env_config is defined twice"},
      {"docker_ping", false, "the command docker_ping is defined twice"},
      {"docker_remove_image", false, "the command docker_remove_image is defined twice"},
  };
  for (const auto& r : rows) {
    shell::command_router router;
    if (*r.taken) {
      ASSERT_TRUE(router.add(shell::sync_command(r.taken, answers_null)));
    }
    auto installed = install_command_table(router);
    EXPECT_EQ(installed.ok(), r.installs) << r.taken;
    EXPECT_EQ(installed.ok() ? "" : installed.error(), r.error) << r.taken;
  }
}

TEST(CommandTable, ASecondInstallFailsAtItsFirstRow) {
  shell::command_router router;
  ASSERT_TRUE(install_command_table(router));
  EXPECT_TRUE(router.has("get_system_overview"));
  auto again = install_command_table(router);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "the command load_env_config is defined twice");
}

}  // namespace
