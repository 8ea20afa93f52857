// The inline style elements of an HTML document, as the hash sources a
// Content-Security-Policy admits them by.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// "'sha256-{Base64 of the SHA-256 of the element's text}'" for each
// <style>...</style> element, in document order.
std::vector<std::string> inline_style_hashes(std::string_view html);

}  // namespace shell
