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

}  // namespace
