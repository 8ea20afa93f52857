// An answer of a command as JSON text, ready to hand to the page.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shell {

struct json_text {
  std::string text;
};

json_text json_null();
json_text json_bool(bool value);
json_text json_string(std::string_view value);
json_text json_value(const nlohmann::ordered_json& value);
// A JSON array of decimal byte values without spaces: "[]", "[1,2,255]".
json_text json_bytes(std::span<const std::uint8_t> bytes);

// The text of json_bytes written as the bytes arrive, into the one string
// that becomes the answer.
class json_bytes_writer {
 public:
  // Room for the text of `count` bytes in one block, so that it is never
  // copied while it grows; only the part written is touched.
  void expect(std::size_t count);
  void append(std::span<const std::uint8_t> bytes);
  json_text finish() &&;

 private:
  std::string m_text = "[";
};

// A JSON string literal: quotation mark and backslash escaped, control
// characters as \b \t \n \f \r or \u00xx, everything else as it is.
std::string quote_json_string(std::string_view text);

}  // namespace shell
