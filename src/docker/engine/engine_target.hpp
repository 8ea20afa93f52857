// Request paths and queries built from values the page sends: each value is
// encoded, so "?", "#", "%" or "/" inside it cannot change the request.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace docker {

// One path segment: letters, digits and - . _ ~ as they are, every other
// byte as %XX.
std::string path_segment(std::string_view value);

// application/x-www-form-urlencoded: letters, digits and * - . _ as they
// are, a space as "+", every other byte as %XX.
std::string form_value(std::string_view value);

// "?k1=v1&k2=v2" in the given order, values form-encoded; empty for none.
std::string query(const std::vector<std::pair<std::string_view, std::string_view>>& pairs);

}  // namespace docker
