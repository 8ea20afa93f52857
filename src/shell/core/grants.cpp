#include "shell/core/grants.hpp"

#include <algorithm>

namespace shell {
namespace {

bool any_match(std::span<const std::string_view> patterns, std::string_view text) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](std::string_view p) { return glob_match(p, text); });
}

bool grant_matches(const grant& g, const caller& from) {
  if (g.local != from.local) return false;
  return any_match(g.windows, from.window_label) || any_match(g.webviews, from.webview_label);
}

bool any_grant_matches(std::span<const grant_row> rows, std::string_view id, const caller& from) {
  auto range = std::equal_range(
      rows.begin(), rows.end(), grant_row{id, {}},
      [](const grant_row& a, const grant_row& b) { return a.identifier < b.identifier; });
  return std::any_of(range.first, range.second,
                     [&](const grant_row& row) { return grant_matches(row.rule, from); });
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  // Greedy matching with one backtrack point: the last "*" seen.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, star_t = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_t = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++star_t;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool url_allowed(const url_scope& scope, std::string_view url) {
  return any_match(scope.allow, url) && !any_match(scope.deny, url);
}

status check_access(const grant_table& table, std::string_view command, const caller& from,
                    const std::function<bool(std::string_view)>& plugin_registered) {
  constexpr std::string_view prefix = "plugin:";
  if (!command.starts_with(prefix)) return ok_status();
  if (!any_grant_matches(table.allowed, command, from) ||
      any_grant_matches(table.denied, command, from)) {
    return fail("Command " + std::string(command) + " not allowed by ACL");
  }
  std::string_view rest = command.substr(prefix.size());
  std::string_view name = rest.substr(0, rest.find('|'));
  if (!plugin_registered(name)) return fail("plugin " + std::string(name) + " not found");
  return ok_status();
}

std::function<status(const invocation&)> grants_access_check(
    const grant_table& table, std::function<bool(std::string_view)> plugin_registered) {
  return [&table, registered = std::move(plugin_registered)](const invocation& call) {
    return check_access(table, call.command, caller{call.window_label, call.window_label, true},
                        registered);
  };
}

}  // namespace shell
