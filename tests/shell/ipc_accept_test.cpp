#include "shell/core/ipc_accept.hpp"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view token = "0123456789abcdef0123456789abcdef";

TEST(IpcAccept, OnlyTheOwnPagesMainFrameWithThisLaunchsTokenIsHeard) {
  const std::string good =
      R"({"token":"0123456789abcdef0123456789abcdef","cmd":"docker_ping","args":{"a":1}})";
  struct row {
    const char* what;
    std::string_view page_uri;
    std::optional<std::string_view> message;
    bool accepted;
  };
  const row rows[] = {
      {"the page's bridge", "app://localhost/", good, true},
      {"a deeper page of the origin", "app://localhost/index.html#/jobs", good, true},
      {"the origin alone", "app://localhost", good, true},
      {"a view with no document", "", good, false},
      {"a page of another host", "https://example.com/", good, false},
      {"an origin that only starts alike", "app://localhost.example.com/", good, false},
      {"an origin with a port", "app://localhost:8080/", good, false},
      {"another scheme of the host", "http://localhost/", good, false},
      {"a value that is no text", "app://localhost/", std::nullopt, false},
      {"a sub-frame without the token", "app://localhost/", R"({"cmd":"docker_ping","args":{}})",
       false},
      {"a sub-frame guessing the token", "app://localhost/",
       R"({"token":"00000000000000000000000000000000","cmd":"docker_ping"})", false},
      {"the token of another case", "app://localhost/",
       R"({"token":"0123456789ABCDEF0123456789ABCDEF","cmd":"docker_ping"})", false},
      {"an empty token", "app://localhost/", R"({"token":"","cmd":"docker_ping"})", false},
      {"a token that is no text", "app://localhost/", R"({"token":1,"cmd":"docker_ping"})", false},
      {"a message without a command", "app://localhost/",
       R"({"token":"0123456789abcdef0123456789abcdef"})", false},
      {"a message that is no JSON", "app://localhost/", "docker_ping", false},
      {"an empty message", "app://localhost/", "", false},
  };
  for (const auto& r : rows) {
    auto call = shell::accept_ipc_call(r.page_uri, r.message, token);
    EXPECT_EQ(call.ok(), r.accepted) << r.what;
    EXPECT_EQ(call.ok() ? "" : call.error(), r.accepted ? "" : shell::ipc_refusal) << r.what;
  }
}

TEST(IpcAccept, AnAcceptedCallKeepsItsCommandAndArguments) {
  auto call = shell::accept_ipc_call(
      "app://localhost/",
      R"({"token":"0123456789abcdef0123456789abcdef","cmd":"plugin:window|show","args":{"a":1}})",
      token);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->command, "plugin:window|show");
  EXPECT_EQ(call->args["a"], 1);
  EXPECT_FALSE(call->bytes_payload);

  auto bytes = shell::accept_ipc_call(
      "app://localhost/",
      R"({"token":"0123456789abcdef0123456789abcdef","cmd":"docker_pull_image","bytes":true})",
      token);
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_TRUE(bytes->bytes_payload);
}

}  // namespace
