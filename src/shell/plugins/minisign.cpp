#include "shell/plugins/minisign.hpp"

#include "trim.hpp"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

namespace shell::plugins {
namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

struct public_key {
  unsigned char key_id[8];
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
};

result<public_key> read_public_key(std::string_view setting) {
  auto file = base64_decode(trim(setting));
  if (!file) return fail("the public key is not Base64");
  std::string_view key_line = trim(*file);
  // The Base64 of a whole key file holds a comment line and the key line.
  if (auto lines = lines_of(*file);
      lines.size() >= 2 && lines[0].starts_with("untrusted comment:")) {
    key_line = trim(lines[1]);
  }
  auto bytes = base64_decode(key_line);
  if (!bytes || bytes->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES ||
      bytes->substr(0, 2) != "Ed") {
    return fail("the public key is not a minisign Ed25519 key");
  }
  public_key k;
  std::copy(bytes->begin() + 2, bytes->begin() + 10, k.key_id);
  std::copy(bytes->begin() + 10, bytes->end(), k.key);
  return k;
}

}  // namespace

std::optional<std::string> base64_decode(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

status verify_minisign(std::span<const unsigned char> data, std::string_view signature,
                       std::string_view public_key_setting) {
  if (sodium_init() < 0) return fail("the signature library did not start");
  auto key = read_public_key(public_key_setting);
  if (!key) return std::move(key).take_failure();

  auto file = base64_decode(trim(signature));
  if (!file) return fail("the signature is not Base64");
  auto lines = lines_of(*file);
  constexpr std::string_view trusted_prefix = "trusted comment: ";
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") ||
      !lines[2].starts_with(trusted_prefix)) {
    return fail("the signature is not a minisign signature file");
  }
  auto sig = base64_decode(trim(lines[1]));
  if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES)
    return fail("the signature line is malformed");
  const std::string_view algorithm = std::string_view(*sig).substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return fail("the signature algorithm is unknown");
  if (std::memcmp(sig->data() + 2, key->key_id, sizeof key->key_id) != 0) {
    return fail("the signature was made with another key");
  }
  const auto* signature_bytes = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  bool valid;
  if (algorithm == "ED") {
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, data.data(), data.size(), nullptr, 0);
    valid = crypto_sign_verify_detached(signature_bytes, hash, sizeof hash, key->key) == 0;
  } else {
    valid = crypto_sign_verify_detached(signature_bytes, data.data(), data.size(), key->key) == 0;
  }
  if (!valid) return fail("the signature does not match the package");

  auto global = base64_decode(trim(lines[3]));
  if (!global || global->size() != crypto_sign_BYTES)
    return fail("the trusted comment's signature is malformed");
  std::string signed_comment(reinterpret_cast<const char*>(signature_bytes), crypto_sign_BYTES);
  signed_comment += lines[2].substr(trusted_prefix.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key->key) != 0) {
    return fail("the trusted comment's signature does not match");
  }
  return ok_status();
}

}  // namespace shell::plugins
