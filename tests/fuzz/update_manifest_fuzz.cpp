// The update manifest as the update server sends it, and the versions in it.
// The whole input is read as a manifest for this platform; each of its first
// lines is also read as a version. Oracle: a manifest or a non-empty error;
// a manifest's fields are the document's own texts and its version parses;
// the versions found are ordered consistently: reflexive, antisymmetric,
// transitive, and equal only when every part is equal.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/plugins/semver.hpp"
#include "shell/plugins/update_manifest.hpp"

namespace {

using namespace shell::plugins;

constexpr std::string_view platform = "linux-x86_64";
constexpr std::size_t most_versions = 8;

std::strong_ordering reversed(std::strong_ordering o) { return 0 <=> o; }

bool same_parts(const semver& a, const semver& b) {
  return a.major == b.major && a.minor == b.minor && a.patch == b.patch && a.pre == b.pre;
}

void check_order(const std::vector<semver>& versions) {
  for (const auto& a : versions) {
    if (compare(a, a) != std::strong_ordering::equal) std::abort();
    for (const auto& b : versions) {
      const auto ab = compare(a, b);
      if (compare(b, a) != reversed(ab)) std::abort();
      if ((ab == std::strong_ordering::equal) != same_parts(a, b)) std::abort();
      for (const auto& c : versions) {
        if (ab <= 0 && compare(b, c) <= 0 && compare(a, c) > 0) std::abort();
      }
    }
  }
}

void check_manifest(std::string_view text, std::vector<semver>& versions) {
  auto manifest = parse_update_manifest(text, platform);
  if (!manifest) {
    if (manifest.error().empty()) std::abort();
    return;
  }
  const auto& raw = manifest->raw;
  const auto& entry = raw.at("platforms").at(std::string(platform));
  if (raw.at("version") != manifest->version || entry.at("url") != manifest->url ||
      entry.at("signature") != manifest->signature) {
    std::abort();
  }
  auto parsed = parse_semver(manifest->version);
  if (!parsed || !same_parts(*parsed, manifest->parsed_version)) std::abort();
  for (const auto* key : {"notes", "pub_date"}) {
    auto it = raw.find(key);
    const auto& field = std::string_view(key) == "notes" ? manifest->notes : manifest->pub_date;
    const bool text_there = it != raw.end() && it->is_string();
    if (field.has_value() != text_there || (text_there && *field != it->get<std::string>()))
      std::abort();
  }
  versions.push_back(manifest->parsed_version);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<semver> versions;
  check_manifest(text, versions);

  std::string_view rest = text;
  for (std::size_t i = 0; i < most_versions && !rest.empty(); ++i) {
    const std::size_t end = rest.find('\n');
    if (auto v = parse_semver(rest.substr(0, end))) versions.push_back(*v);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  check_order(versions);
  return 0;
}
