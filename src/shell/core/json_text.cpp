#include "shell/core/json_text.hpp"

#include <charconv>
#include <cstring>

namespace shell {

json_text json_null() { return {"null"}; }

json_text json_bool(bool value) { return {value ? "true" : "false"}; }

json_text json_string(std::string_view value) { return {quote_json_string(value)}; }

json_text json_value(const nlohmann::ordered_json& value) {
  return {value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
}

namespace {

// "0".."255" as text, and their lengths.
struct byte_digits {
  char text[256][4];
  std::uint8_t length[256];

  byte_digits() {
    for (int b = 0; b < 256; ++b) {
      auto end = std::to_chars(text[b], text[b] + 4, b).ptr;
      length[b] = static_cast<std::uint8_t>(end - text[b]);
    }
  }
};

}  // namespace

json_text json_bytes(std::span<const std::uint8_t> bytes) {
  static const byte_digits digits;
  std::size_t size = 2 + (bytes.empty() ? 0 : bytes.size() - 1);
  for (std::uint8_t b : bytes) size += digits.length[b];
  // Room for a whole four-byte entry at the end; trimmed below.
  std::string out(size + 3, '\0');
  char* at = out.data();
  *at++ = '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) *at++ = ',';
    const std::uint8_t b = bytes[i];
    std::memcpy(at, digits.text[b], 4);
    at += digits.length[b];
  }
  *at = ']';
  out.resize(size);
  return {std::move(out)};
}

std::string quote_json_string(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 0xf]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace shell
