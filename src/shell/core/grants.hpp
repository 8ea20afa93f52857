// Capability grants: which plug-in commands a page may call. The table is
// resolved at build time from src/shell/permissions/capabilities.json and
// never changes while the program runs.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "result.hpp"
#include "shell/core/invocation.hpp"

namespace shell {

struct grant {
  // The grant holds for pages served from the application's own assets.
  bool local;
  // Glob patterns over the calling window's label and web view's label.
  std::span<const std::string_view> windows;
  std::span<const std::string_view> webviews;
};

struct grant_row {
  std::string_view identifier;  // "plugin:window|show"
  grant rule;
};

struct url_scope {
  std::span<const std::string_view> allow;
  std::span<const std::string_view> deny;
};

struct grant_table {
  // Sorted by identifier; an identifier may hold several grants.
  std::span<const grant_row> allowed;
  std::span<const grant_row> denied;
  // The opener's plug-in-wide scope of addresses.
  url_scope opener;
};

// The table compiled into the program.
const grant_table& resolved_grants();

// Whole-text, case-sensitive glob match in which "*" stands for any run of
// characters, "/" included; every other character stands for itself.
bool glob_match(std::string_view pattern, std::string_view text);

// Whether the address matches an allow pattern of the scope and no deny one.
bool url_allowed(const url_scope& scope, std::string_view url);

// Where the call comes from. Pages without the shell's bridge (remote ones)
// cannot call at all, so every caller is a local page.
struct caller {
  std::string_view window_label;
  std::string_view webview_label;
  bool local = true;
};

// The rule applied to every call before dispatch: program commands pass;
// a plug-in command passes when a grant matches the caller and no denial
// does, else "Command {id} not allowed by ACL"; an allowed command of a
// plug-in that is not registered answers "plugin {name} not found".
status check_access(const grant_table& table, std::string_view command, const caller& from,
                    const std::function<bool(std::string_view)>& plugin_registered);

// The check as the router takes it; the web view of a window carries the
// window's label.
std::function<status(const invocation&)> grants_access_check(
    const grant_table& table, std::function<bool(std::string_view)> plugin_registered);

}  // namespace shell
