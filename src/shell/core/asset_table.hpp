// The page's files, carried inside the program as Brotli streams and decoded
// afresh on every request.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct asset_record {
  std::string_view path;    // "/index.html", "/assets/index-x.js"
  std::string_view stored;  // one Brotli stream holding the whole file
};

class asset_table {
 public:
  // `records` sorted by path; `script_hashes` are the CSP sources
  // "'sha256-...'" offered for every HTML page. Both outlive the table.
  asset_table(std::span<const asset_record> records,
              std::span<const std::string_view> script_hashes);

  // The decoded bytes of the asset at exactly this path, or nothing; a stream
  // that does not decode counts as not found.
  std::optional<std::string> get(std::string_view path) const;
  // Whether an asset is stored at exactly this path (no decoding).
  bool contains(std::string_view path) const;
  std::span<const asset_record> records() const { return m_records; }
  // The global script hashes, then those of the page's own inline scripts
  // (the page has none).
  std::vector<std::string_view> script_hashes(std::string_view html_path) const;

 private:
  const asset_record* find(std::string_view path) const;

  std::span<const asset_record> m_records;
  std::span<const std::string_view> m_script_hashes;
};

// Decodes one Brotli stream into a buffer whose first capacity is the stored
// size; nothing when the stream is damaged.
std::optional<std::string> brotli_decode(std::string_view stored);

}  // namespace shell
