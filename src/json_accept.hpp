// Whether a text is one JSON value, read fast enough for lines of many
// megabytes.
#pragma once

#include <cstddef>
#include <string_view>

// Whether `text` is, as a whole, one JSON value (RFC 8259), white space
// around it allowed: the verdict of nlohmann::json::accept, a byte-order
// mark at the start skipped as it skips one. simdjson reads the text at
// gigabytes a second; what it refuses for a reason of its own (integers
// past 64 bits, nesting past its depth) nlohmann reads again.
bool accepts_json(std::string_view text);
