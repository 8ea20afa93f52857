// How a request of the web view on the asset origin becomes an asset.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"
#include "shell/core/asset_table.hpp"

namespace shell {

struct asset {
  std::string path;  // the table key that answered
  std::string body;
  std::string_view mime;
};

// Drops one trailing "/", percent-decodes (invalid UTF-8 becomes U+FFFD),
// then tries the path, path + ".html", path + "/index.html" and "index.html",
// in that order. Fails only when the entry document cannot be produced.
result<asset> serve_asset(const asset_table& table, std::string_view request_path);

// The content type of a file, from its extension, else from its first bytes.
std::string_view mime_type(std::string_view path, std::string_view bytes);

// Percent-decoding; byte sequences that are not UTF-8 become U+FFFD.
std::string percent_decode(std::string_view text);

}  // namespace shell
