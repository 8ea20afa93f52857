// The text without the ASCII white space at its ends: space, tab, line feed,
// carriage return, form feed and vertical tab.
#pragma once

#include <string_view>

std::string_view trim(std::string_view text);
