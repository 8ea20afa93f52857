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
      // A byte-order mark is no white space of JSON.
      {"\xEF\xBB\xBF{\"status\":\"running\"}", "\"\xEF\xBB\xBF{\\\"status\\\":\\\"running\\\"}\""},
      {"\xEF\xBB\xBF"
       "42",
       "\"\xEF\xBB\xBF"
       "42\""},
      {" \xEF\xBB\xBF[]", "\" \xEF\xBB\xBF[]\""},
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

// What the page receives of a line, and whether it may be left out.
TEST(PushDockerLog, LineCalls) {
  using app_util::line_kind;
  const std::string long_text(20000, 'x');
  const std::string long_message(20000, 'm');
  const std::string long_object = R"({"status":"running","message":")" + long_message + R"("})";
  const std::string many_keys = [] {
    std::string s = "{";
    for (int i = 0; i < 2000; ++i) s += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    return s + "}";
  }();
  // A character of three bytes that the cut at 4096 bytes would split.
  const std::string split_char = std::string(4095, 'a') + "\xE2\x82\xAC" + "tail";
  struct row {
    const char* name;
    std::string line;
    line_kind kind;
    std::string argument;
    bool json;
    bool droppable;
  };
  const std::string shown_message = std::string(512, 'm') + "\xE2\x80\xA6 (20000 bytes)";
  const row rows[] = {
      {"a status line", R"({"status":"running","message":"m"})", line_kind::droppable,
       R"({"status":"running","message":"m"})", true, true},
      {"an error line is kept", R"({"status":"error","error":"boom"})", line_kind::droppable,
       R"({"status":"error","error":"boom"})", true, false},
      {"a nested status of error is no error line", R"({"a":{"status":"error"}})",
       line_kind::droppable, R"({"a":{"status":"error"}})", true, true},
      {"a message of error is no error line", R"({"status":"running","message":"error"})",
       line_kind::droppable, R"({"status":"running","message":"error"})", true, true},
      {"the caller keeps a line", "Error: gone", line_kind::kept, "Error: gone", false, false},
      {"a __proto__ twice is JSON text", R"({"__proto__":1,"__proto__":2})", line_kind::droppable,
       R"({"__proto__":1,"__proto__":2})", true, true},
      {"a long text is cut", long_text, line_kind::droppable,
       std::string(4096, 'x') + "\xE2\x80\xA6 (20000 bytes)", false, true},
      {"a long JSON object keeps its form with its long strings cut", long_object,
       line_kind::droppable, R"({"status":"running","message":")" + shown_message + R"("})", true,
       true},
      {"a JSON object long in its keys is cut as text", many_keys, line_kind::droppable,
       many_keys.substr(0, 4096) + "\xE2\x80\xA6 (" + std::to_string(many_keys.size()) + " bytes)",
       false, true},
      {"a cut never splits a character", split_char, line_kind::droppable,
       std::string(4095, 'a') + "\xE2\x80\xA6 (4102 bytes)", false, true},
      {"a JSON line after a byte-order mark is text", "\xEF\xBB\xBF{\"status\":\"error\"}",
       line_kind::droppable, "\xEF\xBB\xBF{\"status\":\"error\"}", false, true},
  };
  for (const auto& r : rows) {
    auto call = app_util::line_call("handleDockerLogs", r.line, r.kind);
    EXPECT_EQ(call.function, "handleDockerLogs") << r.name;
    EXPECT_EQ(call.argument, r.argument) << r.name;
    EXPECT_EQ(call.json, r.json) << r.name;
    EXPECT_EQ(call.droppable, r.droppable) << r.name;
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
