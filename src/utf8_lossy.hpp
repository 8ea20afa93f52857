// Bytes read as UTF-8, the way a browser reads them: each maximal invalid
// sequence becomes one U+FFFD.
#pragma once

#include <string>
#include <string_view>

std::string utf8_lossy(std::string_view bytes);
// The same, without a copy when the bytes are valid already.
std::string utf8_lossy(std::string&& bytes);
