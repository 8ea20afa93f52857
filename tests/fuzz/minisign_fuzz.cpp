// The update's public key setting, the signature text of the manifest and the
// downloaded package, as three fields split at NUL bytes: key, signature,
// package. The only secret key is the test key below (its seed is fixed, so
// tests/fuzz/minisign_seeds.py signs the seed corpus with it), and it has
// signed only the packages and trusted comments listed here. Oracle: a
// failure has a non-empty text; a success is true verification, so the key
// text must stand for the test key (a signature it makes, under the key id
// the signature text names, checks against that text), the package must be
// one it signed, and so must the trusted comment.
#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/plugins/minisign.hpp"
#include "trim.hpp"

namespace {

using shell::plugins::verify_minisign;

constexpr std::array<std::string_view, 3> signed_packages = {
    "", "ZEVA AI 0.2.3 package\n",
    std::string_view("\x7f"
                     "ELF\x02\x01\x01\x00\xff\xfe",
                     10)};
constexpr std::array<std::string_view, 2> signed_comments = {
    "timestamp:1765843200\tfile:zeva.AppImage\thashed", "timestamp:1765843200\tfile:zeva.AppImage"};

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

std::span<const unsigned char> bytes_of(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Signature files made as the minisign tool makes them.
struct test_key {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];

  test_key() {
    if (sodium_init() < 0) std::abort();
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<unsigned char>(i);
    crypto_sign_seed_keypair(public_key, secret_key, seed.data());
  }

  std::string sign(std::string_view message) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         bytes_of(message).data(), message.size(), secret_key);
    return sig;
  }

  std::string signature_file(std::string_view package, std::string_view comment,
                             std::string_view id) const {
    const std::string sig = sign(package);
    return base64("untrusted comment: signature from the test key\n" +
                  base64("Ed" + std::string(id) + sig) + "\ntrusted comment: " +
                  std::string(comment) + "\n" + base64(sign(sig + std::string(comment))) + "\n");
  }
};

struct signature_facts {
  std::string key_id;
  std::string comment;
};

// The key id (of the second line) and trusted comment (the third line) of
// an accepted signature text.
std::optional<signature_facts> read_facts(std::string_view signature) {
  signature = trim(signature);
  std::string file(signature.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(),
                        signature.data(), signature.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  std::string_view rest(file.data(), length);
  std::array<std::string_view, 3> lines;
  for (auto& line : lines) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    rest.remove_prefix(end + 1);
  }
  std::string_view sig_line = trim(lines[1]);
  std::string sig(sig_line.size(), '\0');
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(sig.data()), sig.size(), sig_line.data(),
                        sig_line.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < 10) {
    return std::nullopt;
  }
  constexpr std::string_view prefix = "trusted comment: ";
  if (!lines[2].starts_with(prefix)) return std::nullopt;
  return signature_facts{sig.substr(2, 8), std::string(lines[2].substr(prefix.size()))};
}

template <std::size_t n>
bool listed(const std::array<std::string_view, n>& list, std::string_view item) {
  for (auto entry : list) {
    if (entry == item) return true;
  }
  return false;
}

std::string_view next_field(std::string_view& rest) {
  const std::size_t end = rest.find('\0');
  std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const test_key key;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view key_text = next_field(rest);
  const std::string_view signature = next_field(rest);
  const std::string_view package = rest;

  auto verified = verify_minisign(bytes_of(package), signature, key_text);
  if (!verified) {
    if (verified.error().empty()) std::abort();
    return 0;
  }
  if (!listed(signed_packages, package)) std::abort();
  auto facts = read_facts(signature);
  if (!facts || !listed(signed_comments, facts->comment)) std::abort();
  const std::string known =
      key.signature_file(signed_packages[1], signed_comments[1], facts->key_id);
  if (!verify_minisign(bytes_of(signed_packages[1]), known, key_text)) std::abort();
  return 0;
}
