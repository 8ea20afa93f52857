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

// Built once at start-up, on a thread of its own.
app_context build_app_context();
