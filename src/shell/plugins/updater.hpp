// The self-updater: check the manifest for a newer version, download the
// package with progress events, verify its minisign signature against the
// configured public key, install it. Registered only outside a Store
// installation.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/core/plugin.hpp"

namespace shell::plugins {

struct updater_config {
  std::string endpoint;    // the manifest's https address
  std::string public_key;  // Base64 of the minisign public key file
  std::string current_version;
  std::string platform;              // "linux-x86_64"
  std::filesystem::path executable;  // what an install replaces
  // A CA file trusted besides the system's store for the manifest and the
  // package (test automation only); empty: the store alone.
  std::string extra_ca_file;
  std::size_t max_manifest_bytes = std::size_t(1) << 20;
  std::size_t max_package_bytes = std::size_t(512) << 20;
};

// From the plug-in's section of the application context:
// {"endpoints": ["https://..."], "pubkey": "...", "windows": {...}}.
result<updater_config> updater_config_from_section(const nlohmann::json& section,
                                                   std::string current_version,
                                                   std::filesystem::path executable);

// The OS body (updater_install_linux.cpp, updater_install_windows.cpp).
// Linux: the verified package is the new executable; it replaces the old
// one in a single rename, so a failure leaves the old one as it was.
status install_update(const std::string& package, const updater_config& config);

// "check" -> null or {rid, currentVersion, version, date, body, rawJson};
// "download" {rid, onEvent}: progress goes to the app event named by
// onEvent as {"event": "Started", "data": {"contentLength": n|null}}, then
// {"event": "Progress", "data": {"chunkLength": n}} per chunk, then
// {"event": "Finished"} once the signature holds;
// "install" {rid}; "download_and_install" {rid, onEvent}.
// Set-up reads the "updater" section of `sections` (the context's plug-in
// settings, which outlive the application).
shell::plugin updater_plugin(const nlohmann::json& sections, std::string current_version,
                             std::filesystem::path executable, std::string extra_ca_file);

}  // namespace shell::plugins
