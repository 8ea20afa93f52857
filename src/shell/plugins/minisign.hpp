// Verification of minisign signatures (Ed25519 over the file, or over its
// BLAKE2b-512 hash in the pre-hashed form), including the signed trusted
// comment.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "result.hpp"

namespace shell::plugins {

// `public_key` is the Base64 text of a minisign public key file, as the
// UPDATE_PUBKEY setting holds it (the bare key line is taken too);
// `signature` is the Base64 text of a minisign signature file.
status verify_minisign(std::span<const unsigned char> data, std::string_view signature,
                       std::string_view public_key);

// Standard Base64 with padding; nothing on any other character.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace shell::plugins
