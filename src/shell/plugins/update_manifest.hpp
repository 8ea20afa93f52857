// The update manifest: the offered version with its notes, and per platform
// the package's address and minisign signature.
//   {"version": "0.2.3", "notes": "...", "pub_date": "...",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result.hpp"
#include "shell/plugins/semver.hpp"

namespace shell::plugins {

struct update_manifest {
  std::string version;
  semver parsed_version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;
  nlohmann::json raw;
};

// `platform` is "{os}-{arch}", as "linux-x86_64".
result<update_manifest> parse_update_manifest(std::string_view text, std::string_view platform);

// This build's platform key.
std::string update_platform();

}  // namespace shell::plugins
