// A release build: the page comes from the asset origin and nowhere else,
// whatever the development server's address.
#include "shell/core/page_origin.hpp"

#include <gtest/gtest.h>

#include "shell/core/asset_origin.hpp"
#include "shell/core/ipc_accept.hpp"
#include "shell/core/navigation_rule.hpp"

namespace {

constexpr std::string_view release_token = "0123456789abcdef0123456789abcdef";
constexpr std::string_view release_call =
    R"({"token":"0123456789abcdef0123456789abcdef","cmd":"docker_ping","args":{}})";

TEST(PageOrigin, AReleaseBuildLoadsThePageFromTheAssetOrigin) {
  EXPECT_EQ(shell::page_origin(), shell::asset_origin);
  EXPECT_TRUE(shell::on_page_origin("app://localhost/index.html"));
  EXPECT_EQ(shell::page_pattern(), "app://localhost/*");
  EXPECT_EQ(shell::asset_address("/.once/abc"), "/.once/abc");
}

TEST(PageOrigin, AReleaseBuildTakesNothingFromADevelopmentServer) {
  const std::string_view addresses[] = {
      "http://localhost:1420/", "http://localhost:1420", "http://127.0.0.1:1420/",
      "http://[::1]:1420/",     "ws://localhost:1420/",  "http://localhost:1420/index.html",
  };
  for (const auto address : addresses) {
    EXPECT_FALSE(shell::on_page_origin(address)) << address;
    EXPECT_FALSE(shell::allows_navigation(shell::navigation_kind::in_view, address)) << address;
    EXPECT_FALSE(shell::accept_ipc_call(address, release_call, release_token)) << address;
  }
}

TEST(PageOrigin, AnAddressIsOnAnOriginOnlyWithTheWholeHostAndPort) {
  struct row {
    std::string_view origin;
    std::string_view uri;
    bool on;
  };
  const row rows[] = {
      {"http://localhost:1420", "http://localhost:1420", true},
      {"http://localhost:1420", "http://localhost:1420/", true},
      {"http://localhost:1420", "http://localhost:1420/main/train-ai?x=1", true},
      {"http://localhost:1420", "http://localhost:14200/", false},
      {"http://localhost:1420", "http://localhost/", false},
      {"http://localhost:1420", "http://localhost:1420.example.com/", false},
      {"http://localhost:1420", "https://localhost:1420/", false},
      {"http://localhost:1420", "", false},
      {"app://localhost", "app://localhost/", true},
      {"app://localhost", "app://localhostx/", false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(shell::on_origin(r.origin, r.uri), r.on) << r.origin << " " << r.uri;
  }
}

TEST(PageOrigin, TheScriptPatternOfAnOriginNamesItsSchemeAndHost) {
  EXPECT_EQ(shell::origin_pattern("app://localhost"), "app://localhost/*");
  EXPECT_EQ(shell::origin_pattern("http://localhost:1420"), "http://localhost/*");
  EXPECT_EQ(shell::origin_pattern("http://127.0.0.1:1420"), "http://127.0.0.1/*");
  EXPECT_EQ(shell::origin_pattern("http://[::1]:1420"), "http://[::1]/*");
  EXPECT_EQ(shell::origin_pattern("http://[::1]"), "http://[::1]/*");
}

}  // namespace
