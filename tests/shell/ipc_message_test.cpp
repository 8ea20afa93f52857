#include "shell/core/ipc_message.hpp"

#include <gtest/gtest.h>

#include "shell/core/event_hub.hpp"

namespace {

TEST(IpcMessage, ParsesCallsAndRefusesMalformedOnes) {
  auto call = shell::parse_ipc_message(R"({"token":"t","cmd":"docker_ping","args":{"a":1}})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->token, "t");
  EXPECT_EQ(call->command, "docker_ping");
  EXPECT_EQ(call->args["a"], 1);
  EXPECT_FALSE(call->bytes_payload);

  auto bytes = shell::parse_ipc_message(R"({"token":"t","cmd":"x","bytes":true})");
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->bytes_payload);

  for (const char* bad : {"", "[]", "{", R"({"cmd":"x"})", R"({"token":"t"})",
                          R"({"token":1,"cmd":"x"})", R"({"token":"t","cmd":2})"}) {
    EXPECT_FALSE(shell::parse_ipc_message(bad)) << bad;
  }
}

TEST(IpcMessage, ReplyEnvelopes) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct row {
    bool ok;
    std::string payload;
    std::string envelope;
  };
  const row rows[] = {
      {true, "[1,2]", R"({"ok":[1,2]})"},
      {false, "Command x not found", R"({"err":"Command x not found"})"},
      {false, "a\"b\n", R"({"err":"a\"b\n"})"},
      {true, "\"caf\xC3\xA9\"", "{\"ok\":\"caf\xC3\xA9\"}"},
      // An engine's or a proxy's body in another encoding reaches the page
      // as UTF-8 text, its bytes that are not replaced.
      {false, "Docker responded with status code 500: caf\xE9 cr\xE8me",
       "{\"err\":\"Docker responded with status code 500: caf" + fffd + " cr" + fffd + "me\"}"},
      {true, "\"\xFF\xFE\"", "{\"ok\":\"" + fffd + fffd + "\"}"},
  };
  for (const auto& r : rows) EXPECT_EQ(shell::ipc_reply(r.ok, r.payload), r.envelope) << r.payload;
}

TEST(EventHub, ListenersByEventAndWindow) {
  shell::event_hub hub;
  const auto a = hub.listen("deep-link://new-url", "main");
  const auto b = hub.listen("deep-link://new-url", "main");
  hub.listen("window://close-requested", "other");
  EXPECT_NE(a, b);
  EXPECT_TRUE(hub.is_listened("deep-link://new-url", "main"));
  EXPECT_EQ(hub.listening_windows("deep-link://new-url"), std::vector<std::string>{"main"});
  hub.unlisten(a);
  EXPECT_TRUE(hub.is_listened("deep-link://new-url", "main"));
  hub.unlisten(b);
  hub.unlisten(12345);
  EXPECT_FALSE(hub.is_listened("deep-link://new-url", "main"));
  EXPECT_FALSE(hub.is_listened("window://close-requested", "main"));
}

TEST(EventHub, AReloadedPageLeavesNoListenersBehind) {
  shell::event_hub hub;
  hub.listen("window://close-requested", "main");
  hub.listen("tray-menu://main", "main");
  const auto kept = hub.listen("window://close-requested", "other");
  hub.forget_window("main");
  EXPECT_FALSE(hub.is_listened("window://close-requested", "main"));
  EXPECT_EQ(hub.listening_windows("tray-menu://main"), std::vector<std::string>{});
  EXPECT_EQ(hub.size(), 1u);
  hub.unlisten(kept);
  EXPECT_EQ(hub.size(), 0u);
}

}  // namespace
