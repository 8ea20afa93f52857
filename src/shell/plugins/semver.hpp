// Semantic versions (semver 2.0.0) and their precedence.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::plugins {

struct semver {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers; build metadata is dropped
};

// "1.2.3", "1.2.3-rc.1+build.5"; a leading "v" is accepted.
std::optional<semver> parse_semver(std::string_view text);

// Precedence: build metadata ignored, a pre-release below its release,
// numeric identifiers below alphanumeric ones.
std::strong_ordering compare(const semver& a, const semver& b);

}  // namespace shell::plugins
