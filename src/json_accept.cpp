#include "json_accept.hpp"

#include <nlohmann/json.hpp>

#include "json_fast_read.hpp"

bool accepts_json(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  simdjson::dom::parser parser;
  const auto error = read_json_fast(parser, text).error();
  if (error == simdjson::SUCCESS) return true;
  if (error != simdjson::NUMBER_ERROR && error != simdjson::DEPTH_ERROR) return false;
  // nlohmann takes a NUL byte for the end of the text, as a C string ends,
  // and reads no further; JSON has none (a string writes it \u0000).
  return text.find('\0') == std::string_view::npos && nlohmann::json::accept(text);
}
