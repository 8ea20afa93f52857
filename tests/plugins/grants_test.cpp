#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "shell/core/grants.hpp"
#include "test_app.hpp"

namespace {

using shell::resolved_grants;

// The resolved identifiers, by plug-in, in the table's order.
const char* const expected_identifiers[][2] = {
    {"app",
     "app_show bundle_type default_window_icon identifier name register_listener remove_listener "
     "shell_version version"},
    {"autostart", "disable enable is_enabled"},
    {"dialog", "ask confirm message open save"},
    {"event", "emit emit_to listen unlisten"},
    {"image", "from_bytes from_path new rgba size"},
    {"menu",
     "append create_default get insert is_checked is_enabled items new popup prepend remove "
     "remove_at "
     "set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
     "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text"},
    {"opener", "open_url reveal_item_in_dir"},
    {"os", "arch exe_extension family hostname locale os_type platform version"},
    {"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
    {"prevent-default", "keyboard pointer"},
    {"process", "exit restart"},
    {"resources", "close"},
    {"secret-store",
     "create_client execute_procedure get_client get_store_record load_client "
     "remove_store_record save save_store_record"},
    {"secure-store", "delete get init insert"},
    {"tray",
     "get_by_id new remove_by_id set_icon set_icon_as_template set_menu "
     "set_show_menu_on_left_click "
     "set_temp_dir_path set_title set_tooltip set_visible"},
    {"updater", "check download download_and_install install"},
    {"webview",
     "get_all_webviews internal_toggle_devtools webview_position webview_show webview_size"},
    {"window",
     "available_monitors close current_monitor cursor_position get_all_windows hide inner_position "
     "inner_size internal_toggle_maximize is_always_on_top is_closable is_decorated is_enabled "
     "is_focused is_fullscreen is_maximizable is_maximized is_minimizable is_minimized "
     "is_resizable "
     "is_visible monitor_from_point outer_position outer_size primary_monitor scale_factor "
     "set_focus "
     "show theme title"},
};

std::vector<std::string> expected_list() {
  std::vector<std::string> ids;
  for (const auto& [plugin, commands] : expected_identifiers) {
    std::istringstream in(commands);
    for (std::string c; in >> c;) ids.push_back(std::string("plugin:") + plugin + "|" + c);
  }
  return ids;
}

TEST(grant_table, holds_the_133_identifiers_in_order) {
  std::vector<std::string> distinct;
  for (const auto& row : resolved_grants().allowed) {
    if (distinct.empty() || distinct.back() != row.identifier)
      distinct.emplace_back(row.identifier);
  }
  auto expected = expected_list();
  ASSERT_EQ(expected.size(), 133u);
  EXPECT_EQ(distinct, expected);
  EXPECT_TRUE(std::is_sorted(distinct.begin(), distinct.end()));
}

TEST(grant_table, one_grant_each_but_dialog_ask_with_two_and_no_denials) {
  std::map<std::string, int> grants;
  for (const auto& row : resolved_grants().allowed) ++grants[std::string(row.identifier)];
  for (const auto& [id, count] : grants) EXPECT_EQ(count, id == "plugin:dialog|ask" ? 2 : 1) << id;
  EXPECT_TRUE(resolved_grants().denied.empty());
}

TEST(grant_table, every_grant_is_local_for_main_but_prevent_default_for_any_window) {
  for (const auto& row : resolved_grants().allowed) {
    const bool any = row.identifier.starts_with("plugin:prevent-default|");
    EXPECT_TRUE(row.rule.local);
    ASSERT_EQ(row.rule.windows.size(), 1u) << row.identifier;
    EXPECT_EQ(row.rule.windows[0], any ? "*" : "main") << row.identifier;
    EXPECT_TRUE(row.rule.webviews.empty());
  }
}

TEST(grant_table, opener_scope_is_the_four_address_patterns) {
  const auto& scope = resolved_grants().opener;
  std::vector<std::string_view> allow(scope.allow.begin(), scope.allow.end());
  EXPECT_EQ(allow, (std::vector<std::string_view>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE(scope.deny.empty());
}

struct glob_case {
  const char* pattern;
  const char* text;
  bool match;
};

TEST(glob, matches_whole_text_case_sensitively_with_star_over_slashes) {
  const glob_case cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "", false},
      {"*", "", true},
      {"*", "any/label", true},
      {"https://*", "https://a/b?c", true},
      {"https://*", "HTTPS://a", false},
      {"https://*", "https:/a", false},
      {"http://*", "https://a", false},
      {"mailto:*", "mailto:", true},
      {"a*b*c", "a--b--b--c", true},
      {"a*b*c", "a--b--b--", false},
      {"*b", "bbb", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::glob_match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
  }
}

TEST(opener_scope, allows_the_four_schemes_only) {
  const auto& scope = resolved_grants().opener;
  for (const char* url :
       {"https://example.com/x", "http://example.com", "mailto:a@b.c", "tel:+123"}) {
    EXPECT_TRUE(shell::url_allowed(scope, url)) << url;
  }
  for (const char* url : {"file:///etc/passwd", "zeva-ai-desktop://x", "javascript:alert(1)",
                          "ftp://x", " https://x", "HTTPS://x", "smb://host/share"}) {
    EXPECT_FALSE(shell::url_allowed(scope, url)) << url;
  }
  const std::string_view deny[] = {"https://blocked.*"};
  const std::string_view allow[] = {"https://*"};
  shell::url_scope with_deny{allow, deny};
  EXPECT_FALSE(shell::url_allowed(with_deny, "https://blocked.example"));
  EXPECT_TRUE(shell::url_allowed(with_deny, "https://fine.example"));
}

struct access_case {
  const char* command;
  const char* window;
  const char* answer;  // empty: allowed
};

TEST(access_check, applies_the_rules_in_order_with_their_texts) {
  std::set<std::string> registered = {"window", "event",  "prevent-default",
                                      "opener", "dialog", "secure-store"};
  auto is_registered = [&](std::string_view name) {
    return registered.count(std::string(name)) != 0;
  };
  const access_case cases[] = {
      {"plugin:window|show", "main", ""},
      {"plugin:window|set_focus", "main", ""},
      {"plugin:window|set_size", "main", "Command plugin:window|set_size not allowed by ACL"},
      {"plugin:deep-link|get_current", "main",
       "Command plugin:deep-link|get_current not allowed by ACL"},
      {"load_env_config", "main", ""},
      {"load_env_config", "other", ""},
      {"plugin:window|show", "other", "Command plugin:window|show not allowed by ACL"},
      {"plugin:prevent-default|keyboard", "other", ""},
      {"plugin:prevent-default|pointer", "any/label", ""},
      {"plugin:secret-store|save", "main", "plugin secret-store not found"},
      {"plugin:updater|check", "main", "plugin updater not found"},
      {"plugin:nothing|here", "main", "Command plugin:nothing|here not allowed by ACL"},
      {"plugin:window", "main", "Command plugin:window not allowed by ACL"},
      {"plugin:dialog|ask", "main", ""},
      {"plugin:secure-store|get", "main", ""},
      {"plugin:secure-store|insert", "main", ""},
      {"plugin:secure-store|init", "other", "Command plugin:secure-store|init not allowed by ACL"},
      {"plugin:secure-store|delete", "other",
       "Command plugin:secure-store|delete not allowed by ACL"},
      {"plugin:secure-store|clear", "main", "Command plugin:secure-store|clear not allowed by ACL"},
  };
  for (const auto& c : cases) {
    auto answer = shell::check_access(resolved_grants(), c.command, {c.window, c.window, true},
                                      is_registered);
    if (*c.answer == '\0') {
      EXPECT_TRUE(answer.ok()) << c.command << ": " << (answer.ok() ? "" : answer.error());
    } else {
      ASSERT_FALSE(answer.ok()) << c.command;
      EXPECT_EQ(answer.error(), c.answer);
    }
  }
  // Remote pages match no grant.
  auto remote = shell::check_access(resolved_grants(), "plugin:window|show",
                                    {"main", "main", false}, is_registered);
  EXPECT_FALSE(remote.ok());
}

TEST(access_check, refused_calls_reach_no_body_through_the_router) {
  test_support::test_app t;
  shell::command_router router;
  int ran = 0;
  auto body = [&ran](const shell::invocation&, shell::app_handle&) -> result<shell::json_text> {
    ++ran;
    return shell::json_null();
  };
  router.add(shell::sync_command("plugin:window|show", body));
  router.add(shell::sync_command("plugin:window|set_size", body));
  router.add(shell::sync_command("load_env_config", body));
  router.set_access_check(shell::grants_access_check(
      resolved_grants(), [](std::string_view name) { return name == "window"; }));

  EXPECT_TRUE(t.call(router, "plugin:window|show").ok);
  auto refused = t.call(router, "plugin:window|set_size");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.payload, "Command plugin:window|set_size not allowed by ACL");
  EXPECT_TRUE(t.call(router, "load_env_config").ok);
  EXPECT_EQ(t.call(router, "plugin:window|is_visible").payload,
            "Command plugin:window|is_visible not found");
  EXPECT_EQ(t.call(router, "nothing").payload, "Command nothing not found");
  EXPECT_EQ(ran, 2);
}

}  // namespace
