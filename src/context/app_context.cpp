#include "context/app_context.hpp"

#include "config/settings.hpp"
#include "context/app_identity.hpp"
#include "context/embedded_assets.hpp"

app_context build_app_context() {
  const std::string product = app_identity::product_name;

  shell::window_config main;
  main.label = "main";
  main.title = product + " - " + config::setting("WINDOW_TAGLINE");
  // The entry document, served at the root: the page routes by path from "/".
  main.start_path = "/";
  main.width = 1280;
  main.height = 720;
  main.resizable = false;
  main.visible = false;

  nlohmann::json plugins = nlohmann::json::object();
  plugins["deep-link"] = {{"desktop", {{"schemes", {"zeva-ai-desktop"}}}}};
  plugins["updater"] = {
      {"endpoints",
       {config::setting("UPDATE_HOST") + "/zeva-desktop/production/windows/version.json"}},
      {"pubkey", config::setting("UPDATE_PUBKEY")},
      {"windows", {{"installMode", "passive"}}},
  };

  return app_context{
      product,
      "ZEVA_AI",
      app_identity::identifier,
      {main},
      std::move(plugins),
      package_info{product, app_identity::version, "you", "zeva-ai"},
      shell::asset_table(context::embedded_assets(), context::embedded_script_hashes()),
  };
}
