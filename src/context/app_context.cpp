#include "context/app_context.hpp"

#include <cstdlib>

#include "config/settings.hpp"
#include "context/app_identity.hpp"
#include "context/embedded_assets.hpp"

namespace {

constexpr const char* manifest_path = "/zeva-desktop/production/windows/version.json";

std::string window_title(const std::string& tagline) {
  return std::string(app_identity::product_name) + " - " + tagline;
}

}  // namespace

app_context build_app_context() {
  const std::string product = app_identity::product_name;

  shell::window_config main;
  main.label = "main";
  main.title = window_title(config::build_setting("WINDOW_TAGLINE"));
  // The entry document, served at the root: the page routes by path from "/".
  main.start_path = "/";
  main.width = 1280;
  main.height = 720;
  main.resizable = false;
  main.visible = false;

  nlohmann::json plugins = nlohmann::json::object();
  plugins["deep-link"] = {{"desktop", {{"schemes", {"zeva-ai-desktop"}}}}};
  plugins["updater"] = {
      {"endpoints", {config::build_setting("UPDATE_HOST") + manifest_path}},
      {"pubkey", config::build_setting("UPDATE_PUBKEY")},
      {"windows", {{"installMode", "passive"}}},
  };

  return app_context{
      product,
      "ZEVA_AI",
      app_identity::identifier,
      {main},
      std::move(plugins),
      package_info{product, app_identity::version, "you", package_description, "zeva-ai"},
      shell::asset_table(context::embedded_assets(), context::embedded_script_hashes()),
  };
}

void apply_test_environment(app_context& context) {
  if (const char* tagline = std::getenv("WINDOW_TAGLINE")) {
    for (auto& window : context.windows) {
      if (window.label == "main") window.title = window_title(tagline);
    }
  }
  auto& updater = context.plugin_settings["updater"];
  if (const char* host = std::getenv("UPDATE_HOST"))
    updater["endpoints"] = {std::string(host) + manifest_path};
  if (const char* key = std::getenv("UPDATE_PUBKEY")) updater["pubkey"] = key;
}
