#include "json_accept.hpp"

#include <simdjson.h>
#include <nlohmann/json.hpp>

bool accepts_json(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  simdjson::dom::parser parser;
  const auto error = parser.parse(text.data(), text.size()).error();
  if (error == simdjson::SUCCESS) return true;
  if (error != simdjson::NUMBER_ERROR && error != simdjson::DEPTH_ERROR) {
    return false;
  }
  return nlohmann::json::accept(text);
}
