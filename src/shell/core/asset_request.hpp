// How a request of the web view on the asset origin becomes an asset.
#pragma once

#include <functional>
#include <optional>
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

// The bytes of the file at a table key ("/assets/index-x.js"), or nothing.
using asset_lookup = std::function<std::optional<std::string>(std::string_view key)>;

// Drops one trailing "/", percent-decodes (invalid UTF-8 becomes U+FFFD),
// then tries the path, path + ".html", path + "/index.html" and "index.html",
// in that order. Fails only when the entry document cannot be produced.
result<asset> serve_asset(const asset_lookup& lookup, std::string_view request_path);
result<asset> serve_asset(const asset_table& table, std::string_view request_path);

// The lookup of the table's files; the table outlives it.
asset_lookup table_assets(const asset_table& table);

// The content type of a file, from its extension, else from its first bytes.
std::string_view mime_type(std::string_view path, std::string_view bytes);

// Percent-decoding; byte sequences that are not UTF-8 become U+FFFD.
std::string percent_decode(std::string_view text);

}  // namespace shell
