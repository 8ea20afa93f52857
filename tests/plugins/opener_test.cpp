#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "plugin_router.hpp"
#include "shell/plugins/opener.hpp"
#include "test_app.hpp"

namespace {

namespace fs = std::filesystem;

// A desktop whose default https and mailto handler writes the address it is
// given into a file.
struct fake_desktop {
  fs::path root = fs::temp_directory_path() / ("zeva-opener-" + std::to_string(getpid()));
  fs::path opened = root / "opened";

  fake_desktop() {
    fs::create_directories(root / "data/applications");
    fs::create_directories(root / "config");
    std::ofstream(root / "data/applications/fake-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fake opener\n"
        << "Exec=/bin/sh -c 'printf %%s \"$1\" > " << opened.string() << "' sh %u\n"
        << "MimeType=x-scheme-handler/https;x-scheme-handler/mailto;\n";
    std::ofstream(root / "config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=fake-opener.desktop\n"
        << "x-scheme-handler/mailto=fake-opener.desktop\n";
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root / "config").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
  }
  ~fake_desktop() { fs::remove_all(root); }

  std::string wait_opened() {
    for (int i = 0; i < 100 && !fs::exists(opened); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(opened);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

struct opener : ::testing::Test {
  fake_desktop desktop;
  test_support::test_app t;
  shell::command_router router;
  void SetUp() override {
    test_support::install_plugin(router, t.app,
                                 shell::plugins::opener_plugin(shell::resolved_grants().opener));
  }
};

TEST_F(opener, an_https_address_reaches_the_default_handler_as_one_argument) {
  const std::string url = "https://example.com/a?b=1&c=$(touch /tmp/x);d";
  auto answer = t.call(router, "plugin:opener|open_url", {{"url", url}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(desktop.wait_opened(), url);
}

TEST_F(opener, addresses_outside_the_scope_are_refused_and_nothing_opens) {
  for (const char* url : {"file:///etc/passwd", "zeva-ai-desktop://x", "javascript:alert(1)"}) {
    auto answer = t.call(router, "plugin:opener|open_url", {{"url", url}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.payload, std::string("Not allowed to open url ") + url);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(desktop.opened));
}

TEST_F(opener, a_scheme_without_handler_fails_with_its_cause) {
  auto answer = t.call(router, "plugin:opener|open_url", {{"url", "tel:+123"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload.rfind("Failed to open url tel:+123: ", 0), 0u) << answer.payload;
}

TEST_F(opener, a_missing_url_is_rejected) {
  auto answer = t.call(router, "plugin:opener|open_url", nlohmann::json::object());
  EXPECT_EQ(answer.payload,
            "invalid args `url` for command `plugin:opener|open_url`: command "
            "plugin:opener|open_url missing required key url");
}

}  // namespace
