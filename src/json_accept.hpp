// Whether a text is one JSON value, read fast enough for lines of many
// megabytes.
#pragma once

#include <cstddef>
#include <string_view>

// Whether `text` is, as a whole, one JSON value (RFC 8259), white space
// around it allowed: the verdict of nlohmann::json::accept, a byte-order
// mark at the start skipped as it skips one; a text that holds a NUL byte,
// where nlohmann stops reading as at the end of a C string, is none.
// simdjson reads the text at gigabytes a second, an integer past 64 bits as
// the double nlohmann reads; what it still refuses for a reason of its own
// (nesting past its depth, a number it does not read) nlohmann reads again.
bool accepts_json(std::string_view text);
