// The text of a reply body: its bytes decoded with the character set that
// the reply's "Content-Type" names, by the labels of the WHATWG Encoding
// Standard, or as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace api {

// UTF-8 text. A byte-order mark decides the encoding before the label does;
// a missing or unknown "charset" means UTF-8; bytes that do not decode
// become U+FFFD.
std::string decode_reply_text(std::string_view content_type, std::string_view body);

}  // namespace api
