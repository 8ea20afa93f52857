// Native dialogs for the page: message, ask (yes/no), confirm (ok/cancel),
// and choosing a file to open or a path to save to.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/plugin.hpp"

namespace shell::plugins {

struct message_dialog {
  std::string title;
  std::string message;
  std::string kind;  // "info", "warning" or "error"
  std::string accept_label;
  std::string reject_label;  // empty: a single button
};

struct file_dialog {
  std::string title;
  std::optional<std::string> default_path;
  bool save = false;
  bool multiple = false;
  bool directory = false;
};

// The OS bodies (dialog_linux.cpp, dialog_windows.cpp). Main thread; they
// show the dialog and return at once, without a loop of their own, and call
// `done` once from the event loop when the user has answered.
void show_message_dialog(const message_dialog& d, std::function<void(bool accepted)> done);
void show_file_dialog(const file_dialog& d,
                      std::function<void(std::vector<std::string> chosen)> done);

// "message", "ask", "confirm" and "open", "save" {options}.
shell::plugin dialog_plugin();

}  // namespace shell::plugins
