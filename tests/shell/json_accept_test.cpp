#include "json_accept.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// The fast reader's verdict is the full reader's, also where the fast one
// refuses on its own terms and hands over.
TEST(AcceptsJson, TheFullReadersVerdict) {
  const std::string deep = std::string(2000, '[') + std::string(2000, ']');
  const std::string texts[] = {
      R"({"status":"success","output":1})",
      " [1, 2.5e3, -0, true, null, \"x\"] \r\n",
      "123456789012345678901234567890",
      R"({"output":[18446744073709551616]})",
      "-9223372036854775809",
      "[18446744073709551615,-9223372036854775808,18446744073709551616,-9223372036854775809]",
      R"({"a\"":"123456789012345678901234567890 \\","b":[123456789012345678901234567890]})",
      "[123456789012345678901234567890.5,123456789012345678901234567890e2]",
      "0123456789012345678901234567890",
      "-0123456789012345678901234567890",
      "[123456789012345678901234567890x]",
      "[123456789012345678901234567890,]",
      std::string(400, '9'),
      "1e999",
      "1.5e-400",
      "\xEF\xBB\xBF{}",
      "\xEF\xBB{}",
      " \xEF\xBB\xBF{}",
      deep,
      deep.substr(1),
      R"("\ud83d\ude00")",
      R"("\ud800")",
      R"("\udc00")",
      "\"a\x01\"",
      "\"caf\xC3\xA9\"",
      "\"\xED\xA0\x80\"",
      "[1,]",
      "{\"a\":1}{}",
      "",
      "   ",
  };
  for (const auto& text : texts)
    EXPECT_EQ(accepts_json(text), nlohmann::json::accept(text)) << text;
}

// The full reader stops at a NUL byte as at the end of a C string; JSON has
// none, and a text that holds one is no JSON value.
TEST(AcceptsJson, ATextWithANulByteIsNone) {
  using namespace std::string_literals;
  const std::string texts[] = {
      "{\"status\":\"error\"}\0"s,
      "{\"a\":1}\0garbage"s,
      "1\0"s,
      "123456789012345678901234567890\0"s,
      "{\"output\":123456789012345678901234567890,\"status\":\"success\"}\0"s,
  };
  for (const auto& text : texts) {
    EXPECT_FALSE(accepts_json(text)) << text;
    EXPECT_TRUE(nlohmann::json::accept(text)) << text;
  }
}

}  // namespace
