#include "shell/core/json_text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(JsonText, StringLiteralEscapesLikeTheJsonWriter) {
  struct row {
    std::string in, out;
  };
  const row rows[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {"\x7f/\xc3\xa9", "\"\x7f/\xc3\xa9\""},
  };
  for (const auto& r : rows) EXPECT_EQ(shell::quote_json_string(r.in), r.out) << r.in;
  // Text goes over eight bytes at a time: every character to escape, at every
  // place of a word and across two, as the JSON writer writes it.
  for (const std::string special : std::initializer_list<std::string>{
           "\"", "\\", "\n", std::string(1, '\0'), "\x1f", "\x7f", "\xc3\xa9"}) {
    for (std::size_t at = 0; at < 20; ++at) {
      std::string text(20, 'a');
      text.replace(at, 1, special);
      EXPECT_EQ(shell::quote_json_string(text), nlohmann::json(text).dump()) << at;
    }
  }
}

TEST(JsonText, BytesAreDecimalArrayWithoutSpaces) {
  EXPECT_EQ(shell::json_bytes({}).text, "[]");
  const std::uint8_t bytes[] = {0, 1, 127, 255};
  EXPECT_EQ(shell::json_bytes(bytes).text, "[0,1,127,255]");
}

TEST(JsonText, ValuesKeepKeyOrder) {
  nlohmann::ordered_json v;
  v["z"] = 1;
  v["a"] = true;
  EXPECT_EQ(shell::json_value(v).text, R"({"z":1,"a":true})");
  EXPECT_EQ(shell::json_bool(false).text, "false");
  EXPECT_EQ(shell::json_null().text, "null");
}

}  // namespace
