#include "security/sign_data.hpp"

#include <array>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "config/settings.hpp"

namespace {

using digest = std::array<unsigned char, 32>;

// HMAC-SHA256 as RFC 2104 defines it; OpenSSL hashes keys longer than the
// 64-byte block and pads shorter ones with zero bytes.
digest hmac_sha256(std::string_view key, std::string_view data) {
  digest out{};
  unsigned int length = 0;
  // A non-null key pointer even for the empty key, which OpenSSL would
  // otherwise not take as a key at all.
  static const unsigned char no_bytes = 0;
  const auto* key_bytes =
      key.empty() ? &no_bytes : reinterpret_cast<const unsigned char*>(key.data());
  HMAC(EVP_sha256(), key_bytes, static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data(), &length);
  return out;
}

std::string to_hex(const digest& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 0x0f];
  }
  return text;
}

std::string to_base64(const digest& bytes) {
  // 4 characters for every 3 bytes, rounded up, and the terminating NUL.
  std::array<unsigned char, (32 + 2) / 3 * 4 + 1> text{};
  const int length = EVP_EncodeBlock(text.data(), bytes.data(), static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(length));
}

}  // namespace

SigningKeys SigningKeys::from_settings() {
  return SigningKeys{config::setting("SIGNING_KEY_ZEVA_AI_PRODUCTION"),
                     config::setting("SIGNING_KEY_ZEVA_AI_DEVELOPMENT"),
                     config::setting("SIGNING_KEY_ACCOUNT_PRODUCTION"),
                     config::setting("SIGNING_KEY_ACCOUNT_DEVELOPMENT")};
}

const SigningKeys& signing_keys() {
  static const SigningKeys keys = SigningKeys::from_settings();
  return keys;
}

result<std::string> generate_signature(const SigningKeys& keys, std::string_view environment,
                                       std::string_view service_type, std::string_view data) {
  const bool zeva_ai = service_type == "ZEVA_AI";
  if (!zeva_ai && service_type != "ACCOUNT") return fail("Invalid service type");
  const bool production = environment == "PRODUCTION";
  if (!production && environment != "DEVELOPMENT") return fail("Invalid environment");

  if (zeva_ai) {
    return to_hex(
        hmac_sha256(production ? keys.zeva_ai_production : keys.zeva_ai_development, data));
  }
  return to_base64(
      hmac_sha256(production ? keys.account_production : keys.account_development, data));
}

result<std::string> generate_signature(std::string_view environment, std::string_view service_type,
                                       std::string_view data) {
  return generate_signature(signing_keys(), environment, service_type, data);
}
