/*
 * Percent-encodes text byte by byte in two variants, which differ over the space, "*" and "~", and
 * joins form-encoded pairs into a query.
 */
#include "docker/engine/engine_target.hpp"

namespace docker {
namespace {

bool is_alnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The high four bits pick the first digit and the low four the second: "/" is 0x2F and becomes
// "%2F". The unsigned type keeps bytes above 0x7F from giving a negative index.
void append_escaped(std::string& out, unsigned char c) {
  constexpr char hex[] = "0123456789ABCDEF";
  out += '%';
  out += hex[c >> 4];
  out += hex[c & 0xF];
}

}  // namespace

std::string path_segment(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      append_escaped(out, c);
    }
  }
  return out;
}

std::string form_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (is_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      append_escaped(out, c);
    }
  }
  return out;
}

std::string query(const std::vector<std::pair<std::string_view, std::string_view>>& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    // Only the first pair finds `out` empty: ("a", "b c") and ("d", "") give "?a=b+c&d=".
    out += out.empty() ? '?' : '&';
    out += form_value(key);
    out += '=';
    out += form_value(value);
  }
  return out;
}

}  // namespace docker
