#include "json_fast_read.hpp"

#include <optional>
#include <string>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a value may start after `c`: white space or a structural character.
bool value_may_follow(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '[' || c == '{' || c == ',' ||
         c == ':';
}

// Whether an integer's digits, without sign or leading zero, pass the range
// of 64 bits: nlohmann reads such an integer as a double.
bool past_64_bits(std::string_view digits, bool negative) {
  const std::string_view most = negative ? "9223372036854775808" : "18446744073709551615";
  return digits.size() > most.size() || (digits.size() == most.size() && digits > most);
}

// The end of the string whose opening quotation mark is at `open`.
std::size_t string_end(std::string_view text, std::size_t open) {
  for (std::size_t quote = open;;) {
    quote = text.find('"', quote + 1);
    if (quote == std::string_view::npos) return text.size();
    std::size_t backslashes = 0;
    while (text[quote - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return quote + 1;
  }
}

// The text with ".0" after every integer past 64 bits, outside strings, so
// that simdjson reads it as the same double; nothing when there is none. The
// strings are closed: simdjson's first pass, over the whole text, saw to
// that before its second refused a number.
std::optional<std::string> big_integers_as_doubles(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  bool at_value_start = true;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      i = string_end(text, i);
      at_value_start = false;
      continue;
    }
    if (!at_value_start || (c != '-' && !is_digit(c))) {
      at_value_start = value_may_follow(c);
      ++i;
      continue;
    }
    const bool negative = c == '-';
    const std::size_t first = i + (negative ? 1 : 0);
    std::size_t end = first;
    while (end < text.size() && is_digit(text[end])) ++end;
    const bool integer =
        end == text.size() || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
    if (integer && end > first && text[first] != '0' &&
        past_64_bits(text.substr(first, end - first), negative)) {
      // Room for simdjson's padding, so that it reads the copy where it is.
      if (out.empty()) out.reserve(text.size() + simdjson::SIMDJSON_PADDING + 64);
      out.append(text, copied, end - copied);
      out += ".0";
      copied = end;
    }
    i = end;
    at_value_start = false;
  }
  if (copied == 0) return std::nullopt;
  out.append(text, copied);
  return out;
}

}  // namespace

simdjson::simdjson_result<simdjson::dom::element> read_json_fast(simdjson::dom::parser& parser,
                                                                 std::string_view text) {
  auto parsed = parser.parse(text.data(), text.size());
  if (parsed.error() != simdjson::NUMBER_ERROR) return parsed;
  const auto doubles = big_integers_as_doubles(text);
  if (!doubles) return parsed;
  return parser.parse(*doubles);
}
