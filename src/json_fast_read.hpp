// simdjson's reading of a JSON text, made to read what nlohmann reads.
#pragma once

#include <string_view>

#include <simdjson.h>

// simdjson's reading of `text` into `parser`, valid until the parser's next
// reading. An integer past 64 bits, which simdjson refuses, reads as the
// double nlohmann reads for it. NUMBER_ERROR and DEPTH_ERROR, simdjson's
// own limits, leave the verdict to nlohmann; any other error: not JSON.
simdjson::simdjson_result<simdjson::dom::element> read_json_fast(simdjson::dom::parser& parser,
                                                                 std::string_view text);
