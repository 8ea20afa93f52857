#include "shell/core/inline_styles.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>

namespace shell {
namespace {

// Where `needle` (lower-case) first occurs in `text` from `from` on, in any
// letter case.
std::size_t find_nocase(std::string_view text, std::string_view needle, std::size_t from) {
  auto it = std::search(
      text.begin() + std::min(from, text.size()), text.end(), needle.begin(), needle.end(),
      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  return it == text.end() ? std::string_view::npos : std::size_t(it - text.begin());
}

std::string sha256_source(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char b64[64];
  const int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

}  // namespace

std::vector<std::string> inline_style_hashes(std::string_view html) {
  std::vector<std::string> hashes;
  std::size_t at = 0;
  while ((at = find_nocase(html, "<style", at)) != std::string_view::npos) {
    const std::size_t after_name = at + 6;
    if (after_name >= html.size()) break;
    const char next = html[after_name];
    if (next != '>' && !std::isspace(static_cast<unsigned char>(next))) {
      at = after_name;
      continue;
    }
    const std::size_t open_end = html.find('>', after_name);
    if (open_end == std::string_view::npos) break;
    const std::size_t close = find_nocase(html, "</style", open_end + 1);
    if (close == std::string_view::npos) break;
    hashes.push_back(sha256_source(html.substr(open_end + 1, close - open_end - 1)));
    at = close;
  }
  return hashes;
}

}  // namespace shell
