// Menus for the tray icon: custom entries, separators and the predefined
// quit entry, which ends the event loop.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.hpp"
#include "shell/core/plugin.hpp"
#include "shell/plugins/resources.hpp"

namespace shell::plugins {

struct menu_entry {
  enum class kind { custom, separator, quit };
  kind type = kind::custom;
  std::string id;
  std::string text;
  bool enabled = true;
};

struct menu_resource : resource {
  std::string id;
  std::vector<menu_entry> entries;
  // The app event that receives the id of a chosen custom entry.
  std::string handler_event;
};

// {"id": "...", "text": "...", "enabled": true} is a custom entry (unknown
// keys are ignored), {"item": "Separator"} a separator, {"item": "Quit",
// "text": "..."} the quit entry.
result<std::vector<menu_entry>> parse_menu_entries(const nlohmann::json& items);

// Main thread. What choosing an entry does: a custom one emits its id to
// the handler event, the quit entry ends the event loop with status 0.
void choose_menu_entry(shell::app_handle& app, const menu_resource& menu, std::size_t index);

// "new" {kind: "Menu", options: {id?, items: [...]}, handler?: event name}
// -> [rid, id].
shell::plugin menu_plugin();

}  // namespace shell::plugins
