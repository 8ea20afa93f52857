#include "app_util/push.hpp"

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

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
      // Nor is a NUL byte, where the JSON reader would stop reading.
      {std::string(R"({"status":"error"})") + '\0', R"("{\"status\":\"error\"}\u0000")"},
      {std::string("1\0x", 3), R"("1\u0000x")"},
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
      {"a JSON line with a NUL after it is text", std::string(R"({"status":"error"})") + '\0',
       line_kind::droppable, std::string(R"({"status":"error"})") + '\0', false, true},
  };
  for (const auto& r : rows) {
    auto call = app_util::line_call("handleDockerLogs", r.line, r.kind);
    EXPECT_EQ(call.function, "handleDockerLogs") << r.name;
    EXPECT_EQ(call.argument, r.argument) << r.name;
    EXPECT_EQ(call.json, r.json) << r.name;
    EXPECT_EQ(call.droppable, r.droppable) << r.name;
  }
}

// A line longer than the page is shown is read by a faster reader; what the
// page receives is what the full reader's reading gives: JSON or text, kept
// for a status of error, its form with long strings cut.
TEST(PushDockerLog, LongLinesReadAsTheFullReaderReadsThem) {
  const std::string pad(5000, 'p');
  struct reading {
    bool json = false;
    bool error = false;
    std::string shown;
  };
  auto full_reading = [](const std::string& line) {
    reading out;
    if (!app_util::is_json_value(line)) return out;
    auto value = nlohmann::ordered_json::parse(line, nullptr, false);
    out.json = true;
    out.error = value.is_object() && value.contains("status") && value["status"] == "error";
    std::function<void(nlohmann::ordered_json&)> cut = [&](nlohmann::ordered_json& v) {
      if (v.is_string() && v.get_ref<std::string&>().size() > 512) {
        const std::size_t size = v.get_ref<std::string&>().size();
        v = v.get<std::string>().substr(0, 512) + "\xE2\x80\xA6 (" + std::to_string(size) +
            " bytes)";
      } else if (v.is_structured()) {
        for (auto& member : v) cut(member);
      }
    };
    cut(value);
    out.shown = value.dump();
    return out;
  };
  std::string numbers = "[";
  for (int i = 0; i < 3000; ++i) numbers += (i ? "," : "") + std::to_string(i);
  numbers += "]";
  const std::string lines[] = {
      R"({"status":"error","error":")" + pad + R"("})",
      R"({"status":"success","output":{"text":")" + pad + R"(","n":[1,-2,3.25,1e300,true,null]}})",
      R"({"output":")" + pad + R"(","big":123456789012345678901234567890})",
      R"({"status":"error","output":")" + pad + R"(","big":18446744073709551616})",
      R"({"key \"quoted\"\n":")" + pad + R"(\u00e9\ud83d\ude00\u0001"})",
      "\"" + pad + "\"",
      "[" + std::string(128, '[') + "\"" + pad + "\"" + std::string(128, ']') + "]",
      std::string(127, '[') + "\"" + pad + "\"" + std::string(127, ']'),
      R"({"status":"running","message":")" + pad + R"(",})",
      R"({"message":")" + pad + R"(\ud800"})",
      "{\"message\":\"" + pad + "\x01\"}",
      "\xEF\xBB\xBF\"" + pad + "\"",
      numbers,
      R"({"status":"error","error":")" + pad + "\"}" + '\0',
      R"({"output":")" + pad + R"(","big":123456789012345678901234567890})" + '\0',
      R"({"status":"error","n":[18446744073709551615,-9223372036854775808,)"
      R"(18446744073709551616,-9223372036854775809,-123456789012345678901234567890,)"
      R"(123456789012345678901234567890.5,123456789012345678901234567890e2],"s":")" +
          pad + R"( 123456789012345678901234567890\" 123456789012345678901234567890\\"})",
      "[" + std::string(400, '9') + ",\"" + pad + "\"]",
  };
  for (const auto& line : lines) {
    const reading want = full_reading(line);
    auto call = app_util::line_call("handleDockerLogs", line, app_util::line_kind::droppable);
    const std::string label = line.substr(0, 60);
    EXPECT_EQ(call.droppable, !want.error) << label;
    if (want.json && want.shown.size() <= app_util::shown_line_bytes) {
      EXPECT_TRUE(call.json) << label;
      EXPECT_EQ(call.argument, want.shown) << label;
    } else {
      EXPECT_FALSE(call.json) << label;
      EXPECT_TRUE(call.argument.starts_with(line.substr(0, 100))) << label;
    }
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
