#include "shell/plugins/deep_link_url.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

namespace shell::plugins {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The input with leading and trailing C0 controls and spaces stripped and
// every tab and newline removed.
std::string clean(std::string_view input) {
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  std::string out;
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

// The percent-encode sets, for ASCII code points; everything above 0x7E and
// every C0 control is in all of them.
enum class encode_set { c0_control, fragment, query, path, userinfo };

bool in_set(encode_set set, unsigned char c) {
  if (c < 0x20 || c > 0x7E) return true;
  auto one_of = [c](std::string_view chars) {
    return chars.find(static_cast<char>(c)) != std::string_view::npos;
  };
  switch (set) {
    case encode_set::c0_control:
      return false;
    case encode_set::fragment:
      return one_of(" \"<>`");
    case encode_set::query:
      return one_of(" \"#<>");
    case encode_set::path:
      return one_of(" \"#<>?^`{}");
    case encode_set::userinfo:
      return one_of(" \"#<>?^`{}/:;=@[\\]|");
  }
  return false;
}

// Appends the text percent-encoded; bytes that are not valid UTF-8 stand for
// U+FFFD, as they would after decoding the input as UTF-8.
void append_encoded(std::string& out, std::string_view text, encode_set set) {
  static constexpr char digits[] = "0123456789ABCDEF";
  auto encode_byte = [&](unsigned char b) {
    out += '%';
    out += digits[b >> 4];
    out += digits[b & 15];
  };
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (in_set(set, c))
        encode_byte(c);
      else
        out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (valid && length >= 3) {
      unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
      if (c == 0xE0 && c1 < 0xA0) valid = false;   // overlong
      if (c == 0xED && c1 >= 0xA0) valid = false;  // surrogate
      if (c == 0xF0 && c1 < 0x90) valid = false;   // overlong
      if (c == 0xF4 && c1 >= 0x90) valid = false;  // above U+10FFFF
    }
    if (!valid) {
      for (unsigned char b : {0xEF, 0xBF, 0xBD}) encode_byte(b);
      ++i;
      continue;
    }
    for (std::size_t k = 0; k < length; ++k) encode_byte(static_cast<unsigned char>(text[i + k]));
    i += length;
  }
}

bool is_special(std::string_view scheme) {
  for (std::string_view s : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (scheme == s) return true;
  }
  return false;
}

// "[...]" hosts: the IPv6 parser and its compressed serialisation.
std::optional<std::string> parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  std::size_t i = 0;
  if (i < in.size() && in[i] == ':') {
    if (in.size() < 2 || in[1] != ':') return std::nullopt;
    i += 2;
    compress = ++piece;
  }
  while (i < in.size()) {
    if (piece == 8) return std::nullopt;
    if (in[i] == ':') {
      if (compress != -1) return std::nullopt;
      ++i;
      compress = ++piece;
      continue;
    }
    unsigned value = 0, length = 0;
    while (length < 4 && i < in.size() && is_hex(in[i])) {
      char c = lower(in[i]);
      value = value * 16 + static_cast<unsigned>(is_digit(c) ? c - '0' : c - 'a' + 10);
      ++i;
      ++length;
    }
    if (i < in.size() && in[i] == '.') {
      if (length == 0 || piece > 6) return std::nullopt;
      i -= length;
      int numbers_seen = 0;
      while (i < in.size()) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (in[i] == '.' && numbers_seen < 4)
            ++i;
          else
            return std::nullopt;
        }
        if (i >= in.size() || !is_digit(in[i])) return std::nullopt;
        while (i < in.size() && is_digit(in[i])) {
          int number = in[i] - '0';
          if (ipv4_piece == -1)
            ipv4_piece = number;
          else if (ipv4_piece == 0)
            return std::nullopt;
          else
            ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return std::nullopt;
          ++i;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (i < in.size() && in[i] == ':') {
      ++i;
      if (i >= in.size()) return std::nullopt;
    } else if (i < in.size()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress != -1) {
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  // The longest run of two or more zero pieces is written as "::".
  int best = -1, best_length = 1;
  for (int start = 0; start < 8;) {
    int end = start;
    while (end < 8 && address[end] == 0) ++end;
    if (end - start > best_length) {
      best = start;
      best_length = end - start;
    }
    start = end == start ? start + 1 : end;
  }
  std::string out = "[";
  bool ignore0 = false;
  for (int p = 0; p < 8; ++p) {
    if (ignore0 && address[p] == 0) continue;
    ignore0 = false;
    if (p == best) {
      out += p == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    char buffer[8];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, address[p], 16).ptr;
    out.append(buffer, end);
    if (p != 7) out += ':';
  }
  return out + "]";
}

std::optional<std::string> parse_opaque_host(std::string_view in) {
  if (in.starts_with('[')) {
    if (!in.ends_with(']')) return std::nullopt;
    return parse_ipv6(in.substr(1, in.size() - 2));
  }
  for (char c : in) {
    if (c == '\0' || std::string_view("\t\n\r #/:<>?@[\\]^|").find(c) != std::string_view::npos) {
      return std::nullopt;
    }
  }
  std::string out;
  append_encoded(out, in, encode_set::c0_control);
  return out;
}

bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
bool is_double_dot(std::string_view s) {
  if (s.size() < 2 || s.size() > 6) return false;
  std::string l;
  for (char c : s) l += lower(c);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

}  // namespace

std::optional<std::string> url_scheme(std::string_view input) {
  const std::string text = clean(input);
  if (text.empty() || !is_alpha(text[0])) return std::nullopt;
  std::string scheme;
  for (char c : text) {
    if (c == ':') return scheme;
    if (!(is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.')) return std::nullopt;
    scheme += lower(c);
  }
  return std::nullopt;
}

std::optional<std::string> parse_non_special_url(std::string_view input) {
  auto scheme = url_scheme(input);
  if (!scheme || is_special(*scheme)) return std::nullopt;
  const std::string text = clean(input);
  std::string_view rest = std::string_view(text).substr(text.find(':') + 1);

  std::string out = *scheme + ":";
  auto take_until = [&rest](std::string_view stops) {
    std::size_t end = rest.find_first_of(stops);
    std::string_view part = rest.substr(0, end);
    rest.remove_prefix(part.size());
    return part;
  };

  bool has_host = false;
  std::vector<std::string> path;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    has_host = true;
    std::string_view authority = take_until("/?#");
    std::string_view host_port = authority;
    std::string credentials;
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view userinfo = authority.substr(0, at);
      host_port = authority.substr(at + 1);
      if (host_port.empty()) return std::nullopt;
      std::size_t colon = userinfo.find(':');
      std::string username, password;
      append_encoded(username, userinfo.substr(0, colon), encode_set::userinfo);
      if (colon != std::string_view::npos) {
        append_encoded(password, userinfo.substr(colon + 1), encode_set::userinfo);
      }
      if (!username.empty() || !password.empty()) {
        credentials = username + (password.empty() ? "" : ":" + password) + "@";
      }
    }
    std::string_view host = host_port;
    std::optional<std::string> port;
    bool in_brackets = false;
    for (std::size_t i = 0; i < host_port.size(); ++i) {
      char c = host_port[i];
      if (c == '[') in_brackets = true;
      if (c == ']') in_brackets = false;
      if (c == ':' && !in_brackets) {
        host = host_port.substr(0, i);
        if (host.empty()) return std::nullopt;
        std::string_view digits = host_port.substr(i + 1);
        unsigned long value = 0;
        for (char d : digits) {
          if (!is_digit(d)) return std::nullopt;
          value = value * 10 + static_cast<unsigned long>(d - '0');
          if (value > 65535) return std::nullopt;
        }
        if (!digits.empty()) port = std::to_string(value);
        break;
      }
    }
    auto parsed_host = parse_opaque_host(host);
    if (!parsed_host) return std::nullopt;
    out += "//" + credentials + *parsed_host + (port ? ":" + *port : "");
  } else if (!rest.starts_with('/')) {
    append_encoded(out, take_until("?#"), encode_set::c0_control);
  }

  bool hierarchical = has_host || rest.starts_with('/');
  if (hierarchical && !rest.empty() && rest.front() != '?' && rest.front() != '#') {
    std::string_view raw = take_until("?#");
    raw.remove_prefix(raw.starts_with('/') ? 1 : 0);
    while (true) {
      std::size_t slash = raw.find('/');
      std::string_view segment = raw.substr(0, slash);
      bool last = slash == std::string_view::npos;
      if (is_double_dot(segment)) {
        if (!path.empty()) path.pop_back();
        if (last) path.emplace_back();
      } else if (is_single_dot(segment)) {
        if (last) path.emplace_back();
      } else {
        std::string encoded;
        append_encoded(encoded, segment, encode_set::path);
        path.push_back(std::move(encoded));
      }
      if (last) break;
      raw.remove_prefix(slash + 1);
    }
    if (!has_host && path.size() > 1 && path.front().empty()) out += "/.";
    for (const auto& segment : path) out += "/" + segment;
  }

  if (rest.starts_with('?')) {
    rest.remove_prefix(1);
    out += '?';
    append_encoded(out, take_until("#"), encode_set::query);
  }
  if (rest.starts_with('#')) {
    rest.remove_prefix(1);
    out += '#';
    append_encoded(out, rest, encode_set::fragment);
  }
  return out;
}

}  // namespace shell::plugins
