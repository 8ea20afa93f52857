#include "shell/plugins/menu.hpp"

#include "shell/core/command_args.hpp"
#include "shell/core/json_text.hpp"

namespace shell::plugins {

result<std::vector<menu_entry>> parse_menu_entries(const nlohmann::json& items) {
  if (!items.is_array()) return fail("the menu's items are not a list");
  std::vector<menu_entry> entries;
  for (const auto& item : items) {
    if (!item.is_object()) return fail("a menu item is not an object");
    menu_entry e;
    if (auto predefined = item.find("item"); predefined != item.end()) {
      if (*predefined == "Separator") {
        e.type = menu_entry::kind::separator;
      } else if (*predefined == "Quit") {
        e.type = menu_entry::kind::quit;
        e.text = item.value("text", "Quit");
      } else {
        return fail("the predefined menu item " + predefined->dump() + " is not supported");
      }
    } else {
      e.id = item.value("id", "");
      e.text = item.value("text", "");
      e.enabled = item.value("enabled", true);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

void choose_menu_entry(shell::app_handle& app, const menu_resource& menu, std::size_t index) {
  if (index >= menu.entries.size()) return;
  const menu_entry& e = menu.entries[index];
  if (e.type == menu_entry::kind::quit) {
    app.exit(0);
  } else if (e.type == menu_entry::kind::custom && e.enabled && !menu.handler_event.empty()) {
    app.emit(menu.handler_event, shell::quote_json_string(e.id));
  }
}

shell::plugin menu_plugin() {
  shell::plugin p;
  p.name = "menu";
  p.commands.push_back(shell::sync_command(
      "new", [](const shell::invocation& call, shell::app_handle& app) -> result<shell::json_text> {
        auto kind = shell::arg_text(call, "kind");
        if (!kind) return std::move(kind).take_failure();
        if (*kind != "Menu") return fail("menus of kind " + *kind + " are not supported");
        auto handler = shell::arg_optional_text(call, "handler");
        if (!handler) return std::move(handler).take_failure();
        auto menu = std::make_shared<menu_resource>();
        const nlohmann::json options = call.args.value("options", nlohmann::json::object());
        static std::atomic<unsigned> counter{0};
        menu->id = options.value("id", "menu-" + std::to_string(++counter));
        auto entries = parse_menu_entries(options.value("items", nlohmann::json::array()));
        if (!entries) return std::move(entries).take_failure();
        menu->entries = std::move(*entries);
        menu->handler_event = handler->value_or("");
        const std::string id = menu->id;
        return shell::json_value(
            nlohmann::ordered_json::array({resources_of(app).add(std::move(menu)), id}));
      }));
  return p;
}

}  // namespace shell::plugins
