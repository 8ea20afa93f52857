// A line of container output as the page receives it: the JSON value test
// must agree with a full parser, the reading of a long line with that of the
// same line short, down to the value it shows, and the script argument must
// always be one JSON value whose meaning is the line (a value as it is, or
// the line quoted).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app_util/push.hpp"

namespace {

// The JSON writer refuses text that is not UTF-8.
bool valid_utf8(std::string_view text) {
  try {
    (void)nlohmann::json(std::string(text)).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

std::size_t nesting(std::string_view line) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : line) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  bool value = app_util::is_json_value(line);
  // The reader skips a byte-order mark that the page's JSON parser refuses,
  // and stops at a NUL byte, which no JSON text holds.
  bool parses = !line.starts_with("\xEF\xBB\xBF") && line.find('\0') == std::string_view::npos &&
                nlohmann::json::accept(line);
  if (value && !parses) std::abort();
  if (parses && !value && nesting(line) <= 127) std::abort();

  // A line longer than the page is shown is read by a faster reader, which
  // must agree with the full one: white space after the line changes nothing
  // of what it is.
  if (size <= app_util::shown_line_bytes) {
    const std::string padded = std::string(line) + std::string(app_util::shown_line_bytes, ' ');
    const auto whole = app_util::line_call("f", line, app_util::line_kind::droppable);
    const auto cut = app_util::line_call("f", padded, app_util::line_kind::droppable);
    if (cut.droppable != whole.droppable) std::abort();
    if (cut.json && (!whole.json || !nlohmann::json::accept(cut.argument))) std::abort();
    // Its form is the same value, where no string is long enough to be cut.
    if (cut.json && size <= 512 &&
        nlohmann::json::parse(cut.argument) != nlohmann::json::parse(line)) {
      std::abort();
    }
  }

  std::string argument = app_util::script_argument(line);
  if (value) {
    if (argument != line) std::abort();
  } else if (valid_utf8(line)) {
    auto quoted = nlohmann::json::parse(argument, nullptr, false);
    if (!quoted.is_string() || quoted.get<std::string>() != line) std::abort();
  }
  return 0;
}
