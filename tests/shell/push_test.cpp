#include "app_util/push.hpp"

#include <gtest/gtest.h>

#include "test_app.hpp"

namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(PushDockerLog, ClassifiesLines) {
  struct row {
    std::string line;
    std::string argument;
  };
  const row rows[] = {
      {R"({"status": "initializing","message": "Creating container mervane-1"})",
       R"({"status": "initializing","message": "Creating container mervane-1"})"},
      {"[Docker] Starting Docker...", R"("[Docker] Starting Docker...")"},
      {"42", "42"},
      {"true", "true"},
      {"null", "null"},
      {R"("quoted")", R"("quoted")"},
      {R"({"a":1} trailing)", R"("{\"a\":1} trailing")"},
      {"", R"("")"},
      {"tab\there \"q\" back\\slash\nnext", R"("tab\there \"q\" back\\slash\nnext")"},
      {"{\"a\":1}\n", "{\"a\":1}\n"},
      {" \t[1]\r\n", " \t[1]\r\n"},
      {nested(127), nested(127)},
      {nested(128), "\"" + nested(128) + "\""},
      {"01", R"("01")"},
      {"{'a':1}", R"("{'a':1}")"},
      {"[1,]", R"("[1,]")"},
  };
  for (const auto& r : rows) {
    test_support::test_app t;
    app_util::push_docker_log(t.app, r.line);
    app_util::push_docker_pulling_log(t.app, r.line);
    auto scripts = t.main_window->scripts();
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0], "handleDockerLogs && handleDockerLogs(" + r.argument + ")") << r.line;
    EXPECT_EQ(scripts[1], "handleDockerPullingLogs && handleDockerPullingLogs(" + r.argument + ")");
  }
}

TEST(PushDockerLog, WithoutMainWindowNothingHappens) {
  test_support::test_app t;
  t.app.remove_window("main");
  app_util::push_docker_log(t.app, "x");
  EXPECT_TRUE(t.main_window->scripts().empty());
  EXPECT_EQ(app_util::get_main_window(t.app), nullptr);
}

}  // namespace
