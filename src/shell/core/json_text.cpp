#include "shell/core/json_text.hpp"

#include "shell/core/large_block.hpp"

#include <charconv>
#include <cstdint>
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

// The longest entry: a comma and three digits.
constexpr std::size_t longest_entry = 4;

}  // namespace

json_text json_bytes(std::span<const std::uint8_t> bytes) {
  json_bytes_writer writer;
  writer.expect(bytes.size());
  writer.append(bytes);
  return std::move(writer).finish();
}

void json_bytes_writer::expect(std::size_t count) {
  // Every entry's four bytes are copied whole, so the last may overhang.
  const std::size_t room = m_text.size() + count * longest_entry + longest_entry + 1;
  if (room <= m_text.capacity()) return;
  m_text.reserve(room);
  advise_large_block(m_text.data(), m_text.capacity());
}

void json_bytes_writer::append(std::span<const std::uint8_t> bytes) {
  static const byte_digits digits;
  if (bytes.empty()) return;
  std::size_t at = m_text.size();
  m_text.resize(at + bytes.size() * longest_entry + longest_entry);
  char* out = m_text.data() + at;
  std::size_t i = 0;
  if (at == 1) {  // the first entry has no comma
    std::memcpy(out, digits.text[bytes[0]], 4);
    out += digits.length[bytes[0]];
    i = 1;
  }
  for (; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    *out++ = ',';
    std::memcpy(out, digits.text[b], 4);
    out += digits.length[b];
  }
  m_text.resize(static_cast<std::size_t>(out - m_text.data()));
}

json_text json_bytes_writer::finish() && {
  m_text.push_back(']');
  return {std::move(m_text)};
}

namespace {

// Whether one of the eight bytes of `word` must be escaped: one below 0x20,
// a quote or a backslash. Long texts are mostly bytes that go over as they
// are, eight at a time.
bool needs_escape(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  auto below = [&](std::uint64_t v, std::uint64_t n) { return (v - ones * n) & ~v & highs; };
  return (below(word, 0x20) | below(word ^ (ones * '"'), 1) | below(word ^ (ones * '\\'), 1)) != 0;
}

}  // namespace

std::string quote_json_string(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  std::size_t run = 0;  // the start of the bytes that go over as they are
  for (std::size_t i = 0; i < text.size();) {
    if (std::uint64_t word; i + sizeof word <= text.size()) {
      std::memcpy(&word, text.data() + i, sizeof word);
      if (!needs_escape(word)) {
        i += sizeof word;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    out.append(text.substr(run, i - run));
    run = ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xf]);
    }
  }
  out.append(text.substr(run));
  out.push_back('"');
  return out;
}

}  // namespace shell
