// The tray icon: created by the page with an icon, a menu and a handler
// event; a left click reaches the page, a right click opens the menu, and
// releasing the handle removes the icon.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "shell/core/plugin.hpp"
#include "shell/plugins/menu.hpp"
#include "shell/plugins/resources.hpp"

namespace shell::plugins {

struct tray_options {
  std::string id;
  std::shared_ptr<image_resource> icon;
  std::shared_ptr<menu_resource> menu;
  std::string title;
  std::string tooltip;
  bool menu_on_left_click = false;
  // The app event that receives the icon's clicks as
  // {"type": "Click", "id", "position": {x, y}, "button": "Left"|"Right"|"Middle", "buttonState":
  // "Up"}.
  std::string handler_event;
};

class tray_icon : public resource {
 public:
  // Main thread.
  virtual void set_menu(std::shared_ptr<menu_resource> menu) = 0;
};

// The OS body (tray_linux.cpp: a freedesktop StatusNotifierItem with its
// menu on the session bus; tray_windows.cpp: a notification-area icon with a
// pop-up menu). Main thread.
result<std::shared_ptr<tray_icon>> create_tray_icon(shell::app_handle& app, tray_options options);

// The click event's payload.
std::string tray_click_event(const std::string& id, int x, int y, const char* button);

// "new" {options: {id?, icon?: rid, menu?: [rid, "Menu"], title?, tooltip?,
// menuOnLeftClick?}, handler?: event name} -> [rid, id]; "get_by_id" {id}
// -> rid or null; "set_menu" {rid, menu: [rid, "Menu"] or null}.
shell::plugin tray_plugin();

}  // namespace shell::plugins
