// Native dialogs for the page: message, ask (yes/no), confirm (ok/cancel),
// and choosing a file to open or a path to save to.
#pragma once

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
// wait for the user while the event loop goes on.
bool show_message_dialog(const message_dialog& d);
std::vector<std::string> show_file_dialog(const file_dialog& d);

// "message", "ask", "confirm" and "open", "save" {options}.
shell::plugin dialog_plugin();

}  // namespace shell::plugins
