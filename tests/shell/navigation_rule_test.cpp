#include "shell/core/navigation_rule.hpp"

#include <gtest/gtest.h>

#include "shell/core/asset_origin.hpp"

namespace {

TEST(NavigationRule, TheViewStaysOnTheAssetOrigin) {
  using shell::navigation_kind;
  struct row {
    navigation_kind kind;
    std::string_view target;
    bool allowed;
  };
  const row rows[] = {
      {navigation_kind::in_view, "app://localhost/", true},
      {navigation_kind::in_view, "app://localhost", true},
      {navigation_kind::in_view, "app://localhost/index.html?x=1#/models", true},
      {navigation_kind::in_view, "app://localhost.example.com/", false},
      {navigation_kind::in_view, "app://localhostx", false},
      {navigation_kind::in_view, "app://localhost:1/", false},
      {navigation_kind::in_view, "app://other/", false},
      {navigation_kind::in_view, "https://localhost/", false},
      {navigation_kind::in_view, "https://example.com/app://localhost/", false},
      {navigation_kind::in_view, "about:blank", false},
      {navigation_kind::in_view, "javascript:alert(1)", false},
      {navigation_kind::in_view, "file:///etc/passwd", false},
      {navigation_kind::in_view, "", false},
      {navigation_kind::new_window, "app://localhost/", false},
      {navigation_kind::new_window, "https://example.com/", false},
      {navigation_kind::new_window, "", false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(shell::allows_navigation(r.kind, r.target), r.allowed)
        << (r.kind == navigation_kind::in_view ? "in view " : "new window ") << r.target;
  }
}

TEST(NavigationRule, TheAssetOriginIsTheAppSchemesLocalHost) {
  EXPECT_EQ(shell::asset_origin, "app://localhost");
  EXPECT_TRUE(shell::on_asset_origin("app://localhost/a/b"));
  EXPECT_FALSE(shell::on_asset_origin("APP://LOCALHOST/"));
}

}  // namespace
