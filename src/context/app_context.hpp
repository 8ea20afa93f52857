// The application context: everything the shell is built from, fixed when
// the program is built.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/asset_table.hpp"
#include "shell/core/window_config.hpp"

struct package_info {
  std::string name;          // "Zeva AI"
  std::string version;       // "0.2.2"
  std::string authors;       // "you"
  std::string description;   // one line; read by nothing in the program
  std::string code_package;  // "zeva-ai"
};

struct app_context {
  std::string product_name;     // "Zeva AI"
  std::string executable_name;  // "ZEVA_AI"
  std::string identifier;       // "com.mervane.zevai.desktop"
  std::vector<shell::window_config> windows;
  // Settings sections of the plug-ins that read one: "deep-link", "updater".
  nlohmann::json plugin_settings;
  package_info package;
  shell::asset_table assets;
};

inline constexpr const char* package_description = "A desktop application";

// Built once at start-up, on a thread of its own, from the build's settings
// alone: the process environment never changes it.
app_context build_app_context();

// Test automation only: the window title's tagline (WINDOW_TAGLINE) and the
// updater's manifest host (UPDATE_HOST) and public key (UPDATE_PUBKEY) taken
// from the process environment where it sets them, so that tests can point
// the client at their own services.
void apply_test_environment(app_context& context);
