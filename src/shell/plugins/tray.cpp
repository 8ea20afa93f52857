/*
 * Connects the page's tray commands to tray icons kept in the app's resource table. The plugin's
 * setup puts one registry into the app state, and "new" and "get_by_id" rely on finding it there.
 * "new" creates the icon, adds it to the resources and records its id and handle; "get_by_id"
 * reads that record back, while "set_menu" goes straight to the resource by its handle. The click
 * payload is built here as well, so that its shape lies in one place.
 */
#include "shell/plugins/tray.hpp"

#include <atomic>

#include "shell/core/command_args.hpp"

namespace shell::plugins {
namespace {

// Run this before get<std::uint32_t>(), which would wrap: 4294967296 would become handle 0. An
// unsigned value beyond long long, such as 18446744073709551615, reads as -1 here and is refused
// too.
bool is_rid(const nlohmann::json& v) {
  return v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 0xFFFFFFFFLL;
}

// Tray ids to their handles.
struct tray_registry {
  std::mutex mutex;
  // An entry can outlive its icon; get_by_id drops it at the next lookup.
  std::map<std::string, std::uint32_t> handles;
};

// Null is a success that holds an empty pointer, meaning no menu; a malformed value or an unknown
// handle is a failure. For [7, "Menu"] only the 7 is used.
result<std::shared_ptr<menu_resource>> menu_argument(const nlohmann::json& value,
                                                     shell::app_handle& app) {
  if (value.is_null()) return std::shared_ptr<menu_resource>();
  if (!value.is_array() || value.empty() || !is_rid(value[0])) {
    return fail("a menu is given as [rid, kind]");
  }
  auto rid = value[0].get<std::uint32_t>();
  auto menu = resources_of(app).get<menu_resource>(rid);
  if (!menu) return fail("resource id " + std::to_string(rid) + " is invalid");
  return menu;
}

result<shell::json_text> new_tray(const shell::invocation& call, shell::app_handle& app) {
  auto handler = shell::arg_optional_text(call, "handler");
  if (!handler) return std::move(handler).take_failure();
  const nlohmann::json options = call.args.value("options", nlohmann::json::object());
  static std::atomic<unsigned> counter{0};
  tray_options o;
  // The default is built even when the page gives an id, so the counter moves on each time: after
  // two named icons the first unnamed one is "tray-3".
  o.id = options.value("id", "tray-" + std::to_string(++counter));
  if (auto icon = options.find("icon"); icon != options.end() && !icon->is_null()) {
    if (!is_rid(*icon)) return fail("the tray icon is given as an image rid");
    o.icon = resources_of(app).get<image_resource>(icon->get<std::uint32_t>());
    if (!o.icon) return fail("resource id " + icon->dump() + " is invalid");
  }
  auto menu = menu_argument(options.value("menu", nlohmann::json()), app);
  if (!menu) return std::move(menu).take_failure();
  o.menu = *menu;
  o.title = options.value("title", "");
  o.tooltip = options.value("tooltip", "");
  // menuOnLeftClick wins when both spellings are given.
  o.menu_on_left_click =
      options.value("menuOnLeftClick", options.value("showMenuOnLeftClick", false));
  o.handler_event = handler->value_or("");
  // Copied because o is moved away before the id is needed again.
  const std::string id = o.id;
  auto icon = create_tray_icon(app, std::move(o));
  if (!icon) return std::move(icon).take_failure();
  const std::uint32_t rid = resources_of(app).add(std::move(*icon));
  auto& registry = app.state<tray_registry>();
  std::lock_guard lock(registry.mutex);
  // A repeated id points to the newest icon; the earlier one stays reachable by its rid.
  registry.handles[id] = rid;
  return shell::json_value(nlohmann::ordered_json::array({rid, id}));
}

result<shell::json_text> get_by_id(const shell::invocation& call, shell::app_handle& app) {
  auto id = shell::arg_text(call, "id");
  if (!id) return std::move(id).take_failure();
  auto& registry = app.state<tray_registry>();
  std::lock_guard lock(registry.mutex);
  auto it = registry.handles.find(*id);
  if (it == registry.handles.end()) return shell::json_null();
  if (!resources_of(app).get<tray_icon>(it->second)) {  // released meanwhile
    registry.handles.erase(it);
    return shell::json_null();
  }
  return shell::json_value(it->second);
}

result<shell::json_text> set_menu(const shell::invocation& call, shell::app_handle& app) {
  auto rid = shell::arg_integer(call, "rid");
  if (!rid) return std::move(rid).take_failure();
  // Negative values are stopped before the cast, which would turn -1 into 4294967295.
  auto icon =
      *rid < 0 ? nullptr : resources_of(app).get<tray_icon>(static_cast<std::uint32_t>(*rid));
  if (!icon) return fail("resource id " + std::to_string(*rid) + " is invalid");
  // A missing menu counts as null and clears the current one. A bad handle fails before the icon
  // is touched.
  auto menu = menu_argument(call.args.value("menu", nlohmann::json()), app);
  if (!menu) return std::move(menu).take_failure();
  icon->set_menu(*menu);
  return shell::json_null();
}

}  // namespace

std::string tray_click_event(const std::string& id, int x, int y, const char* button) {
  nlohmann::ordered_json event = {{"type", "Click"},
                                  {"id", id},
                                  {"position", {{"x", x}, {"y", y}}},
                                  {"button", button},
                                  {"buttonState", "Up"}};
  return event.dump();
}

shell::plugin tray_plugin() {
  shell::plugin p;
  p.name = "tray";
  p.setup = [](shell::app_handle& app) -> status {
    app.state().manage(std::make_shared<tray_registry>());
    return ok_status();
  };
  p.commands.push_back(shell::sync_command("new", new_tray));
  p.commands.push_back(shell::sync_command("get_by_id", get_by_id));
  p.commands.push_back(shell::sync_command("set_menu", set_menu));
  return p;
}

}  // namespace shell::plugins
