// The JSON of an engine reply for the image operations.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "result.hpp"

// The reply read as one JSON value; the JSON reader's message otherwise.
result<nlohmann::json> parse_engine_reply(const std::string& body);
