// An image reference split into repository, tag and digest.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct image_reference {
  // Everything before the tag and the digest, registry host and port included:
  // "127.0.0.1:5000/models/a" for "127.0.0.1:5000/models/a:2".
  std::string repository;
  // The text after the last colon that follows the last "/", when not empty.
  std::optional<std::string> tag;
  // The text after "@" ("sha256:..."), when the reference pins a digest.
  std::optional<std::string> digest;
};

// Splits a reference; never fails. The engine itself judges whether the
// reference is valid.
image_reference parse_image_reference(std::string_view text);
