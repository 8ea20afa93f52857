// Deep links: the application's link schemes, the current link, and the app
// event "deep-link://new-url" raised when a second launch hands one over.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/plugin.hpp"

namespace shell::plugins {

inline constexpr std::string_view new_url_event = "deep-link://new-url";

struct deep_link_state {
  std::vector<std::string> schemes;
  std::mutex mutex;
  std::vector<std::string> current;  // guarded by `mutex`
};

// The schemes of the plug-in's section {"desktop": {"schemes": [...]}}.
result<std::vector<std::string>> deep_link_schemes(const nlohmann::json& section);

// The link of a launch's arguments: only for exactly two (the program path
// and one more) whose second parses as a URL of a configured scheme; the URL
// as the WHATWG URL Standard serialises it.
std::optional<std::string> deep_link_of(const std::vector<std::string>& args,
                                        const std::vector<std::string>& schemes);

// Main thread. When the arguments carry a link and the plug-in is installed:
// replaces the current-URL list by it and emits "deep-link://new-url" with
// [URL]. Anything else does nothing.
void take_deep_link(shell::app_handle& app, const std::vector<std::string>& args);

// The current-URL list.
std::vector<std::string> current_deep_links(shell::app_handle& app);

// No commands the page may call: it learns of links only through the event.
// Set-up reads the "deep-link" section of `sections` (the context's plug-in
// settings, which outlive the application).
shell::plugin deep_link_plugin(const nlohmann::json& sections);

}  // namespace shell::plugins
