// UTF-16 texts of Windows as UTF-8.
#pragma once

#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD; NUL characters at the end are removed.
std::string utf8_of(std::wstring_view text);
