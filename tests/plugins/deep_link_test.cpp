#include <gtest/gtest.h>

#include "shell/plugins/deep_link.hpp"
#include "shell/plugins/deep_link_url.hpp"
#include "shell/plugins/second_launch.hpp"
#include "shell/plugins/single_instance.hpp"
#include "test_app.hpp"

namespace {

using namespace shell::plugins;

struct url_case {
  const char* input;
  const char* serialised;  // nullptr: does not parse
};

TEST(non_special_url, parses_and_serialises_by_the_url_standard) {
  const url_case cases[] = {
      {"zeva-ai-desktop://login?token=abc.DEF_123", "zeva-ai-desktop://login?token=abc.DEF_123"},
      {"ZEVA-AI-DESKTOP://Login?Token=X", "zeva-ai-desktop://Login?Token=X"},
      {"  zeva-ai-desktop://a\t/b\n ", "zeva-ai-desktop://a/b"},
      {"zeva-ai-desktop://host/a/../b/./c", "zeva-ai-desktop://host/b/c"},
      {"zeva-ai-desktop://host/a/%2E%2e/b", "zeva-ai-desktop://host/b"},
      {"zeva-ai-desktop://host/..", "zeva-ai-desktop://host/"},
      {"zeva-ai-desktop://host", "zeva-ai-desktop://host"},
      {"zeva-ai-desktop://", "zeva-ai-desktop://"},
      {"zeva-ai-desktop:///p", "zeva-ai-desktop:///p"},
      {"zeva-ai-desktop:", "zeva-ai-desktop:"},
      {"zeva-ai-desktop:opaque path?q#f", "zeva-ai-desktop:opaque path?q#f"},
      {"zeva-ai-desktop:/a//b", "zeva-ai-desktop:/a//b"},
      {"zeva-ai-desktop:/.//p", "zeva-ai-desktop:/.//p"},
      {"zeva-ai-desktop://h/a b\"<>`{}^?x y\"#<>'`",
       "zeva-ai-desktop://h/a%20b%22%3C%3E%60%7B%7D%5E?x%20y%22#%3C%3E'%60"},
      {"zeva-ai-desktop://h/caf\xc3\xa9?\xc3\xa9", "zeva-ai-desktop://h/caf%C3%A9?%C3%A9"},
      {"zeva-ai-desktop://h/\xff", "zeva-ai-desktop://h/%EF%BF%BD"},
      {"zeva-ai-desktop://user:pa:ss@Host:0080/p", "zeva-ai-desktop://user:pa%3Ass@Host:80/p"},
      {"zeva-ai-desktop://a@b@host/", "zeva-ai-desktop://a%40b@host/"},
      {"zeva-ai-desktop://:@host", "zeva-ai-desktop://host"},
      {"zeva-ai-desktop://h:/p", "zeva-ai-desktop://h/p"},
      {"zeva-ai-desktop://[::1]:65535/", "zeva-ai-desktop://[::1]:65535/"},
      {"zeva-ai-desktop://[0:0:0:0:0:0:0:1]", "zeva-ai-desktop://[::1]"},
      {"zeva-ai-desktop://[1:0:0:2:0:0:0:3]", "zeva-ai-desktop://[1:0:0:2::3]"},
      {"zeva-ai-desktop://[::ffff:192.168.0.1]", "zeva-ai-desktop://[::ffff:c0a8:1]"},
      {"zeva-ai-desktop://h%41st/", "zeva-ai-desktop://h%41st/"},
      {"zeva-ai-desktop://h:65536/", nullptr},
      {"zeva-ai-desktop://h:8a/", nullptr},
      {"zeva-ai-desktop://:80/", nullptr},
      {"zeva-ai-desktop://user@/", nullptr},
      {"zeva-ai-desktop://a b/", nullptr},
      {"zeva-ai-desktop://a^b/", nullptr},
      {"zeva-ai-desktop://a|b/", nullptr},
      {"zeva-ai-desktop://[::1/", nullptr},
      {"zeva-ai-desktop://[1:2:3]/", nullptr},
      {"no scheme", nullptr},
      {"1abc:x", nullptr},
      {"https://example.com", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = parse_non_special_url(c.input);
    if (c.serialised) {
      ASSERT_TRUE(parsed) << c.input;
      EXPECT_EQ(*parsed, c.serialised) << c.input;
    } else {
      EXPECT_FALSE(parsed) << c.input << " -> " << parsed.value_or("");
    }
  }
}

TEST(url_scheme, lower_cases_and_needs_a_colon) {
  EXPECT_EQ(url_scheme("HTTPS://x"), "https");
  EXPECT_EQ(url_scheme("Zeva-AI-Desktop:x"), "zeva-ai-desktop");
  EXPECT_EQ(url_scheme("a+b.c-d:"), "a+b.c-d");
  EXPECT_FALSE(url_scheme("zeva-ai-desktop"));
  EXPECT_FALSE(url_scheme("-a:b"));
  EXPECT_FALSE(url_scheme(""));
}

struct link_case {
  std::vector<std::string> args;
  const char* link;  // nullptr: no deep link
};

TEST(deep_link_of, takes_only_a_sole_argument_of_the_configured_scheme) {
  const std::vector<std::string> schemes = {"zeva-ai-desktop"};
  const link_case cases[] = {
      {{"/opt/zeva/ZEVA_AI", "zeva-ai-desktop://login?token=T"}, "zeva-ai-desktop://login?token=T"},
      {{"ZEVA_AI", "ZEVA-AI-DESKTOP://login?token=T"}, "zeva-ai-desktop://login?token=T"},
      {{"ZEVA_AI"}, nullptr},
      {{"ZEVA_AI", "zeva-ai-desktop://login", "--extra"}, nullptr},
      {{"ZEVA_AI", "https://example.com"}, nullptr},
      {{"ZEVA_AI", "zeva-ai-desktop-x://a"}, nullptr},
      {{"ZEVA_AI", "zeva-ai-desktop://a:99999"}, nullptr},
      {{}, nullptr},
  };
  for (const auto& c : cases) {
    auto link = deep_link_of(c.args, schemes);
    if (c.link) {
      EXPECT_EQ(link, c.link);
    } else {
      EXPECT_FALSE(link) << link.value_or("");
    }
  }
}

struct split_case {
  const char* text;
  const char* cwd;
  std::vector<std::string> args;
};

TEST(handover, splits_at_every_bar_and_round_trips) {
  const split_case cases[] = {
      {"/home/u|/opt/ZEVA_AI", "/home/u", {"/opt/ZEVA_AI"}},
      {"/home/u|ZEVA_AI|zeva-ai-desktop://a", "/home/u", {"ZEVA_AI", "zeva-ai-desktop://a"}},
      {"/|ZEVA_AI|zeva-ai-desktop://a|b", "/", {"ZEVA_AI", "zeva-ai-desktop://a", "b"}},
      {"/|ZEVA_AI||", "/", {"ZEVA_AI", "", ""}},
      {"/tmp", "/tmp", {}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    auto h = split_handover(c.text);
    EXPECT_EQ(h.cwd, c.cwd) << c.text;
    EXPECT_EQ(h.args, c.args) << c.text;
    EXPECT_EQ(join_handover(h), c.text);
  }
}

class focus_recording_window : public test_support::recording_window {
 public:
  using recording_window::recording_window;
  status set_focus() override {
    ++focus_requests;
    return ok_status();
  }
  int focus_requests = 0;
};

struct received_handover : ::testing::Test {
  test_support::test_app t;
  std::shared_ptr<focus_recording_window> main = std::make_shared<focus_recording_window>("main");
  std::vector<std::string> seen_cwd;
  nlohmann::json sections = {{"deep-link", {{"desktop", {{"schemes", {"zeva-ai-desktop"}}}}}}};

  void SetUp() override {
    t.app.remove_window("main");
    t.app.add_window(main);
    auto plugin = deep_link_plugin(sections);
    ASSERT_TRUE(plugin.setup(t.app).ok());
    t.app.events().listen(std::string(new_url_event), "main");
  }
  void receive(std::string_view text) {
    receive_handover(t.app, text,
                     [this](shell::app_handle& app, const auto& args, const std::string& cwd) {
                       seen_cwd.push_back(cwd);
                       on_second_instance(app, args, cwd);
                     });
  }
  std::vector<std::string> scripts() const { return main->scripts(); }
};

TEST_F(received_handover, a_link_replaces_the_list_emits_and_focuses) {
  receive("/home/u|/opt/ZEVA_AI|ZEVA-AI-DESKTOP://login?token=T");
  ASSERT_EQ(scripts().size(), 1u);
  EXPECT_EQ(
      scripts()[0],
      "window.__zeva_ipc && "
      "window.__zeva_ipc.emit(\"deep-link://new-url\",[\"zeva-ai-desktop://login?token=T\"])");
  EXPECT_EQ(current_deep_links(t.app), std::vector<std::string>{"zeva-ai-desktop://login?token=T"});
  EXPECT_EQ(main->focus_requests, 1);
  EXPECT_EQ(seen_cwd, std::vector<std::string>{"/home/u"});

  receive("/home/u|/opt/ZEVA_AI|zeva-ai-desktop://second");
  EXPECT_EQ(current_deep_links(t.app), std::vector<std::string>{"zeva-ai-desktop://second"});
}

TEST_F(received_handover, without_a_usable_link_only_the_focus_follows) {
  for (const char* text :
       {"/|ZEVA_AI", "/|ZEVA_AI|zeva-ai-desktop://a|extra", "/|ZEVA_AI|https://example.com",
        "/|ZEVA_AI|zeva-ai-desktop://a|b", "/|ZEVA_AI|zeva-ai-desktop://a b/"}) {
    receive(text);
  }
  EXPECT_TRUE(scripts().empty());
  EXPECT_TRUE(current_deep_links(t.app).empty());
  EXPECT_EQ(main->focus_requests, 5);
}

TEST(received_handover_without_plugin, emits_nothing) {
  test_support::test_app t;
  t.app.events().listen(std::string(new_url_event), "main");
  receive_handover(t.app, "/|ZEVA_AI|zeva-ai-desktop://a", [](auto&, const auto&, const auto&) {});
  EXPECT_TRUE(t.main_window->scripts().empty());
}

TEST(second_launch, without_a_main_window_does_nothing) {
  test_support::test_app t;
  t.app.remove_window("main");
  on_second_instance(t.app, {"ZEVA_AI"}, "/");
  SUCCEED();
}

}  // namespace

namespace {

TEST(deep_link_settings, malformed_sections_fail_the_set_up) {
  test_support::test_app t;
  const nlohmann::json cases[] = {
      nlohmann::json::object(),
      {{"deep-link", {{"mobile", {}}}}},
      {{"deep-link", {{"desktop", {{"schemes", "zeva-ai-desktop"}}}}}},
      {{"deep-link", {{"desktop", {{"schemes", {1}}}}}}},
  };
  for (const auto& sections : cases) {
    auto p = shell::plugins::deep_link_plugin(sections);
    EXPECT_FALSE(p.setup(t.app).ok()) << sections;
  }
}

}  // namespace
