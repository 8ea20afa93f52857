// URL parsing by the WHATWG URL Standard as far as deep links need it: the
// scheme of any input, and the full parse and serialisation of URLs whose
// scheme is not one of the special ones (http, https, ws, wss, ftp, file).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell::plugins {

// The input's scheme, lower-cased, or nothing when the input has none (with
// no base URL such an input does not parse).
std::optional<std::string> url_scheme(std::string_view input);

// The URL as the standard serialises it, or nothing when it does not parse.
// Inputs of a special scheme answer nothing: they are never deep links.
std::optional<std::string> parse_non_special_url(std::string_view input);

}  // namespace shell::plugins
