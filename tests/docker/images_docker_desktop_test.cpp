// Docker Desktop set-up on Linux: the settings file, the install check and
// the start, against real files and a real program in a temporary folder.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <gtest/gtest.h>

#include "docker/docker_desktop.hpp"
#include "docker/docker_desktop_settings.hpp"
#include "docker/docker_manager.hpp"
#include "docker/image_commands.hpp"
#include "test_app.hpp"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, just as an empty file does. The wait for
// the started program relies on that: it reads the marker file before anything has created it.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Missing parent folders are made first, so a test can name a deep path at once, and an existing
// file is replaced. The stream is a temporary, so it is flushed and closed at the end of the
// statement, before the code under test reads or runs the file.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A profile folder, a Docker Desktop install folder and a Docker Engine
// program of its own for each test, named to the code under test through
// HOME, DOCKER_DESKTOP_INSTALL_DIR and DOCKER_ENGINE_PROGRAM.
class DockerDesktop : public ::testing::Test {
 protected:
  // The install folder and the engine program are only named here, not created, so each test
  // begins with nothing installed and with a profile folder that holds no settings. A test adds
  // what it needs.
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zeva-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    fs::create_directories(home());
    setenv("HOME", home().c_str(), 1);
    // Both variables point inside the test's own folder, so a Docker that is installed on the
    // machine running the tests does not change the answers.
    setenv("DOCKER_DESKTOP_INSTALL_DIR", install_dir().c_str(), 1);
    setenv("DOCKER_ENGINE_PROGRAM", engine_program().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("DOCKER_DESKTOP_INSTALL_DIR");
    unsetenv("DOCKER_ENGINE_PROGRAM");
    // Links are removed and not followed. The target of the linked settings file goes too, because
    // it lies under the same root.
    fs::remove_all(m_root);
  }

  fs::path home() const { return m_root / "home"; }
  fs::path install_dir() const { return m_root / "desktop"; }
  fs::path engine_program() const { return m_root / "engine" / "dockerd"; }
  fs::path settings_folder() const { return home() / ".docker" / "desktop"; }
  fs::path settings() const { return settings_folder() / "settings.json"; }
  fs::path settings_store() const { return settings_folder() / "settings-store.json"; }

  // An installed Docker Desktop whose program records that it ran.
  fs::path install_program() const {
    // The script writes its argument count, so the marker shows two things at once: that the
    // program ran, and with how many arguments. Until then the marker does not exist.
    fs::path marker = m_root / "started";
    write_file(install_dir() / "bin" / "docker-desktop",
               "#!/bin/sh\necho \"$#\" > " + marker.string() + "\n");
    // A file written through a stream has no execute permission, and without it the program could
    // not be started.
    fs::permissions(install_dir() / "bin" / "docker-desktop", fs::perms::owner_all);
    return marker;
  }

  // Set by SetUp; the path helpers above all derive from it, so they mean nothing before SetUp has
  // run.
  fs::path m_root;
};

using ping_answer = docker::engine_result<std::string>;

// The address the set-up names; no engine listens there.
const std::string engine_host = "unix:///run/zeva-test/docker.sock";

engine_ping answering_ping() {
  return []() -> boost::asio::awaitable<ping_answer> { co_return std::string("OK"); };
}
// The fault and the text are copied into the closure, and the coroutine reads them from there. The
// engine_ping must therefore outlive the awaitable it returns; config_and_start sees to that by
// blocking until the set-up is done. The text shows up in the advice only for the fault "other";
// the remaining faults have wording of their own.
engine_ping failing_ping(docker::engine_fault fault = docker::engine_fault::no_engine,
                         std::string text = "Cannot connect to the Docker engine at " +
                                            engine_host + ": Connection refused") {
  return [fault, text]() -> boost::asio::awaitable<ping_answer> {
    co_return docker::engine_failure{text, 0, fault};
  };
}

// Docker Desktop's set-up as the worker pool runs it.
status config_and_start(test_support::test_app& t, const engine_ping& ping) {
  // The coroutine runs on the worker pool while this thread blocks in get(). The references it
  // captures, to the promise, the app and the ping, stay valid because this function cannot return
  // before the outcome is set.
  std::promise<status> done;
  auto future = done.get_future();
  boost::asio::co_spawn(
      t.app.workers(),
      [&]() -> boost::asio::awaitable<void> {
        auto outcome = co_await docker_config_and_start(t.app, engine_host, ping);
        done.set_value(std::move(outcome));
      },
      boost::asio::detached);
  return future.get();
}

// Cuts the argument out of each script and parses it. The head is 37 characters long, so a script
// of 43 characters gives substr(37, 5): the closing bracket is dropped and a five-character JSON
// string is left. A script for another callback fails the test.
std::vector<std::string> pushed(const test_support::test_app& t) {
  std::vector<std::string> lines;
  for (const auto& script : t.main_window->scripts()) {
    const std::string head = "handleDockerLogs && handleDockerLogs(";
    EXPECT_TRUE(script.starts_with(head)) << script;
    lines.push_back(
        nlohmann::json::parse(script.substr(head.size(), script.size() - head.size() - 1))
            .get<std::string>());
  }
  return lines;
}

// The four steps cover each combination of the two files. With neither present the answer is
// settings-store.json; with both, settings.json wins; otherwise it is the one that exists.
TEST_F(DockerDesktop, SettingsPathPrefersSettingsJson) {
  const std::string h = home().string();
  EXPECT_EQ(docker_settings_path(h), settings_store().string());
  write_file(settings_store(), "{}");
  EXPECT_EQ(docker_settings_path(h), settings_store().string());
  write_file(settings(), "{}");
  EXPECT_EQ(docker_settings_path(h), settings().string());
  fs::remove(settings_store());
  EXPECT_EQ(docker_settings_path(h), settings().string());
}

TEST_F(DockerDesktop, SettingsEditTable) {
  struct row {
    std::string before;
    std::string after;  // empty: the file is left as it was
  };
  // An edited file comes out with sorted keys and an indent of two, whatever its layout was: in
  // the third row "b" moves ahead of the setting. The second row is reformatted although its value
  // was right already. A value of another type, such as the text "true" or null, is replaced by
  // the boolean. Input that is not one whole JSON object in valid UTF-8 is left byte for byte.
  const row rows[] = {
      {"{}", "{\n  \"openUIOnStartupDisabled\": true\n}"},
      {R"({"openUIOnStartupDisabled": true})", "{\n  \"openUIOnStartupDisabled\": true\n}"},
      {R"({"openUIOnStartupDisabled":false,"b":1})",
       "{\n  \"b\": 1,\n  \"openUIOnStartupDisabled\": true\n}"},
      {R"({"openUIOnStartupDisabled":"true"})", "{\n  \"openUIOnStartupDisabled\": true\n}"},
      {R"({"openUIOnStartupDisabled":null})", "{\n  \"openUIOnStartupDisabled\": true\n}"},
      {R"({"z":{"b":[],"a":{}},"A":[1,2.5,10000000000],"p":"a/b\u0001\u00e9\"\\\n"})",
       "{\n  \"A\": [\n    1,\n    2.5,\n    10000000000\n  ],\n  \"openUIOnStartupDisabled\": "
       "true,\n"
       "  \"p\": \"a/b\\u0001\xc3\xa9\\\"\\\\\\n\",\n  \"z\": {\n    \"a\": {},\n    \"b\": []\n  "
       "}\n}"},
      {"[1]", ""},
      {"\"text\"", ""},
      {"null", ""},
      {"not json", ""},
      {"{} trailing", ""},
      {"", ""},
      {"{\"a\":\"\xff\"}", ""},
  };
  // The rows share one settings file. Each row overwrites it first, so no row depends on the one
  // before.
  for (const auto& r : rows) {
    write_file(settings(), r.before);
    configure_docker_settings(home().string());
    EXPECT_EQ(read_file(settings()), r.after.empty() ? r.before : r.after) << r.before;
    // Holds for both outcomes: after an edit the temporary file has been renamed away, and after a
    // refused edit none is left behind.
    EXPECT_FALSE(fs::exists(settings().string() + ".tmp"));
  }
}

TEST_F(DockerDesktop, SettingsEditTakesTheFileThatIsThere) {
  write_file(settings_store(), "{}");
  configure_docker_settings(home().string());
  EXPECT_EQ(read_file(settings_store()), "{\n  \"openUIOnStartupDisabled\": true\n}");

  // Put back to its unedited text, because the first half has changed it. Otherwise the last check
  // could not show that this file is left alone when settings.json exists.
  write_file(settings_store(), "{}");
  write_file(settings(), "{\"x\":1}");
  configure_docker_settings(home().string());
  EXPECT_EQ(read_file(settings()), "{\n  \"openUIOnStartupDisabled\": true,\n  \"x\": 1\n}");
  EXPECT_EQ(read_file(settings_store()), "{}");
}

// Profile folders are named in the user's own language; the path is UTF-8
// text and reaches the file as such.
TEST_F(DockerDesktop, SettingsEditUnderAProfileFolderWithNonAsciiNames) {
  // The name mixes a space with characters of two and three bytes. u8path takes the bytes as
  // UTF-8, and profile.string() below hands the same path on as text.
  const fs::path profile = m_root / fs::u8path("Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac");
  const fs::path file = profile / ".docker" / "desktop" / "settings.json";
  write_file(file, "{}");
  configure_docker_settings(profile.string());
  EXPECT_EQ(read_file(file), "{\n  \"openUIOnStartupDisabled\": true\n}");
}

// SetUp makes the home folder only, so this also shows that the folders on the way to the settings
// are not created.
TEST_F(DockerDesktop, SettingsEditCreatesNothing) {
  configure_docker_settings(home().string());
  EXPECT_FALSE(fs::exists(settings_folder()));
}

TEST_F(DockerDesktop, SettingsEditReplacesTheFileWhole) {
  write_file(settings(), "{\"a\":1}");
  // Owner-only access differs from what a new file gets under a usual umask (0644 with 022), so a
  // replacement that failed to carry the mode over would show below.
  fs::permissions(settings(), fs::perms::owner_read | fs::perms::owner_write);
  const auto mode_before = fs::status(settings()).permissions();
  struct stat before {};
  ::stat(settings().c_str(), &before);
  configure_docker_settings(home().string());
  struct stat after {};
  ::stat(settings().c_str(), &after);
  EXPECT_EQ(read_file(settings()), "{\n  \"a\": 1,\n  \"openUIOnStartupDisabled\": true\n}");
  // A write in place keeps the inode, while a rename puts another file under the name. The old
  // file and the temporary one exist side by side until the rename, so their numbers cannot be the
  // same.
  EXPECT_NE(before.st_ino, after.st_ino) << "written in place instead of renamed over";
  EXPECT_EQ(fs::status(settings()).permissions(), mode_before);
}

TEST_F(DockerDesktop, SettingsEditThatCannotWriteLeavesTheFile) {
  write_file(settings(), "{\"a\":1}");
  // The temporary file cannot be made: its name is taken by a folder.
  fs::create_directories(settings().string() + ".tmp");
  configure_docker_settings(home().string());
  EXPECT_EQ(read_file(settings()), "{\"a\":1}");
  // Cleaning up after the failed write must not remove something that the edit did not create.
  EXPECT_TRUE(fs::is_directory(settings().string() + ".tmp"));
}

// A rename onto the link's own path would put a plain file in its place and leave the real file
// unedited. The link has to be resolved first, so that the rename happens beside its target.
TEST_F(DockerDesktop, SettingsEditFollowsALink) {
  write_file(m_root / "elsewhere" / "real.json", "{}");
  fs::create_directories(settings_folder());
  fs::create_symlink(m_root / "elsewhere" / "real.json", settings());
  configure_docker_settings(home().string());
  EXPECT_TRUE(fs::is_symlink(settings()));
  EXPECT_EQ(read_file(m_root / "elsewhere" / "real.json"),
            "{\n  \"openUIOnStartupDisabled\": true\n}");
}

TEST_F(DockerDesktop, InstalledCommandAnswersByInstallFolderOrEngineProgram) {
  test_support::test_app t;
  shell::command_router router;
  for (auto& row : docker_image_commands()) router.add(std::move(row));
  // The environment and the files change between the calls below, so each call has to look again;
  // an answer remembered from the first call would fail the test.
  const auto installed = [&] {
    auto answer = t.call(router, "docker_is_docker_desktop_installed");
    EXPECT_TRUE(answer.ok);
    return answer.payload;
  };
  EXPECT_EQ(installed(), "false");

  // Docker Engine alone: its program, once it can be run.
  write_file(engine_program(), "#!/bin/sh\n");
  // The file exists but has no execute permission yet, and that does not count as installed.
  EXPECT_EQ(installed(), "false");
  fs::permissions(engine_program(), fs::perms::owner_all);
  EXPECT_EQ(installed(), "true");
  // A bare name is looked up on the PATH.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The engine's folder goes in front of the old PATH, so the bare name set next is found there
  // first.
  setenv("PATH", (engine_program().parent_path().string() + ":" + path).c_str(), 1);
  setenv("DOCKER_ENGINE_PROGRAM", "dockerd", 1);
  EXPECT_EQ(installed(), "true");
  // PATH belongs to the whole process, so later tests would otherwise search a folder that no
  // longer exists.
  setenv("PATH", path.c_str(), 1);
  setenv("DOCKER_ENGINE_PROGRAM", "", 1);
  EXPECT_EQ(installed(), "false");

  // Docker Desktop: its folder.
  fs::create_directories(install_dir());
  // The folder is empty: its presence alone counts, without a check for the program inside.
  // EngineSilentAndProgramMissing shows what a start then reports.
  EXPECT_EQ(installed(), "true");
}

// Nothing is installed here, so an attempted start would fail and push more lines. Two lines and
// an ok outcome show that a running engine ends the set-up early, yet the settings are still
// edited.
TEST_F(DockerDesktop, EngineAnswers) {
  test_support::test_app t;
  write_file(settings(), "{}");
  auto outcome = config_and_start(t, answering_ping());
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(pushed(t), (std::vector<std::string>{"[Docker] Configuring and starting Docker...",
                                                 "[Docker] Docker is running: true"}));
  EXPECT_EQ(read_file(settings()), "{\n  \"openUIOnStartupDisabled\": true\n}");
}

// What the set-up tells, by what kept the ping from the engine and what is
// installed: a start only where one can make the engine answer, else what
// helps. On Linux a Docker Engine of its own may be installed, which the
// system starts.
TEST_F(DockerDesktop, EngineSilentAdviceFitsTheFailure) {
  using docker::engine_fault;
  // No socket lies at the stand-in's address, so no mode there explains the
  // refusal (the socket's own table is docker_engine_fault_test).
  const std::string access =
      "Permission denied on the Docker engine at /run/zeva-test/docker.sock: the modes of its "
      "socket and of the folders on the way let this user in, so something else refuses it (an "
      "access control list or a security module)";
  const std::string unreachable =
      "The Docker engine at /run/zeva-test/docker.sock cannot be reached: Timeout error";
  const std::string systemctl =
      "Docker Engine is installed but not running: start it with \"sudo systemctl start "
      "docker\"";
  struct row {
    const char* what;
    engine_fault fault;
    bool engine_installed;
    bool desktop_installed;
    std::string reason;  // empty: Docker Desktop is started
  };
  // A refusal gives the access text even with Docker Desktop installed, since starting it would
  // not lift the refusal. The other two faults start Docker Desktop when it is there. Without it,
  // "no_engine" gives advice by whether the engine program is installed, and "other" reports the
  // failure itself.
  const row rows[] = {
      {"no engine, nothing installed", engine_fault::no_engine, false, false,
       "Docker Desktop not found in registry"},
      {"no engine, only the engine installed", engine_fault::no_engine, true, false, systemctl},
      {"no engine, Docker Desktop installed", engine_fault::no_engine, false, true, ""},
      {"refused, only the engine installed", engine_fault::access_denied, true, false, access},
      {"refused, nothing installed", engine_fault::access_denied, false, false, access},
      {"refused, Docker Desktop installed", engine_fault::access_denied, true, true, access},
      {"unreachable, only the engine installed", engine_fault::other, true, false, unreachable},
      {"unreachable, nothing installed", engine_fault::other, false, false, unreachable},
      {"unreachable, Docker Desktop installed", engine_fault::other, false, true, ""},
  };
  for (const auto& r : rows) {
    // The rows share one root, so what the previous row installed is removed first.
    fs::remove_all(engine_program().parent_path());
    fs::remove_all(install_dir());
    if (r.engine_installed) {
      write_file(engine_program(), "#!/bin/sh\n");
      fs::permissions(engine_program(), fs::perms::owner_all);
    }
    if (r.desktop_installed) install_program();
    // A new app for each row starts with no pushed scripts, so the list compared below is this
    // row's alone.
    test_support::test_app t;
    auto outcome = config_and_start(t, failing_ping(r.fault, "Timeout error"));
    const std::string last = r.reason.empty() ? "[Docker] Docker started successfully."
                                              : "[Docker] Failed to start Docker: " + r.reason;
    // An ok outcome carries no error text, so it is compared with itself here. The pushed lines
    // below are what tell a success from a failure in that case.
    EXPECT_EQ(outcome.ok() ? last : outcome.error(), last) << r.what;
    EXPECT_EQ(pushed(t), (std::vector<std::string>{"[Docker] Configuring and starting Docker...",
                                                   "[Docker] Docker is running: false",
                                                   "[Docker] Starting Docker...", last}))
        << r.what;
  }
}

// The empty install folder passes for an installation, so a start is tried and fails on the
// missing program. The phrase stands twice because the start's own message is put behind the
// set-up's prefix.
TEST_F(DockerDesktop, EngineSilentAndProgramMissing) {
  test_support::test_app t;
  fs::create_directories(install_dir());
  auto outcome = config_and_start(t, failing_ping());
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(),
            "[Docker] Failed to start Docker: Failed to start Docker: No such file or directory");
  EXPECT_EQ(pushed(t).size(), 4u);
  EXPECT_EQ(pushed(t).back(), outcome.error());
}

TEST_F(DockerDesktop, EngineSilentAndDockerDesktopStarts) {
  test_support::test_app t;
  const fs::path marker = install_program();
  auto outcome = config_and_start(t, failing_ping());
  EXPECT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(pushed(t),
            (std::vector<std::string>{
                "[Docker] Configuring and starting Docker...", "[Docker] Docker is running: false",
                "[Docker] Starting Docker...", "[Docker] Docker started successfully."}));
  // The set-up does not wait for the program, so its marker is polled for at most 100 times 50 ms,
  // five seconds. Testing for text and not for existence matters: the shell creates the file empty
  // before echo writes to it.
  for (int i = 0; i < 100 && read_file(marker).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(read_file(marker), "0\n") << "started without arguments";
}

// An engine socket that takes connections and never answers.
struct silent_engine {
  std::string path;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  explicit silent_engine(const fs::path& folder) : path((folder / "silent.sock").string()) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path has to fit sun_path, 108 bytes on Linux. The root takes 24 characters and the file
    // name with its slash 12, so 36 and the terminator fit.
    std::strcpy(address.sun_path, path.c_str());
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The kernel completes connections into this queue without any accept, so a client can connect
    // and send, and then waits until its own timeout.
    listen(fd, 8);
  }
  ~silent_engine() { close(fd); }
};

TEST_F(DockerDesktop, ThePageCallNeverWaitsOnTheMainThread) {
  using namespace std::chrono_literals;
  silent_engine engine(m_root);
  test_support::test_app t;
  // The one-second timeout is what ends the ping, as the socket never answers. It is well above
  // the 300 ms allowed to dispatch below, so a dispatch that waited for the ping would be caught.
  auto manager = DockerManager::make(docker::engine_settings{
      .host = "unix://" + engine.path, .api_version = "1.41", .request_timeout = 1s});
  ASSERT_TRUE(manager.ok()) << manager.error();
  t.app.state().manage(std::move(*manager));
  shell::command_router router;
  for (auto& row : docker_image_commands()) router.add(std::move(row));

  std::promise<test_support::answer> settled;
  auto answer = settled.get_future();
  shell::invocation call;
  call.command = "docker_config_and_start";
  call.window_label = "main";
  call.reply = shell::responder(call.command, [&](bool ok, std::string payload) {
    settled.set_value({ok, std::move(payload)});
  });
  const auto started = std::chrono::steady_clock::now();
  router.dispatch(std::move(call), t.app);  // on the test's (main) thread
  EXPECT_LT(std::chrono::steady_clock::now() - started, 300ms);

  // Waiting with a limit turns a lost reply into a failed test instead of a hang.
  ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
  const auto a = answer.get();
  const std::string last = "[Docker] Failed to start Docker: The Docker engine at " + engine.path +
                           " cannot be reached: Timeout error";
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.payload, last);
  EXPECT_EQ(pushed(t), (std::vector<std::string>{"[Docker] Configuring and starting Docker...",
                                                 "[Docker] Docker is running: false",
                                                 "[Docker] Starting Docker...", last}));
}

// Start-up and the diagnosis button may ask at once: the second call does
// nothing itself (no second ping, no second start, no second rewrite of the
// settings) and answers the first one's outcome. A later call sets up again.
TEST_F(DockerDesktop, ACallWhileOneRunsWaitsForItsOutcome) {
  test_support::test_app t;
  write_file(settings(), "{}");
  // Only the test's own thread runs this context, so how far both calls have come at each check is
  // certain and does not depend on timing.
  boost::asio::io_context io;
  // An expiry at the end of time never comes. The ping stays pending until the test cancels the
  // timer, which stands for the engine's answer.
  boost::asio::steady_timer engine_answers(io, boost::asio::steady_timer::time_point::max());
  int pings = 0;
  const engine_ping ping = [&]() -> boost::asio::awaitable<ping_answer> {
    ++pings;
    boost::system::error_code ignored;
    // Cancelling completes the wait with an error, which would be thrown out of the ping if it
    // were not redirected into a variable.
    co_await engine_answers.async_wait(
        boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
    co_return docker::engine_failure{"Connection refused", 0, docker::engine_fault::no_engine};
  };
  std::optional<status> first, second;
  const auto call = [&](std::optional<status>& into) {
    boost::asio::co_spawn(
        io,
        [&]() -> boost::asio::awaitable<void> {
          auto outcome = co_await docker_config_and_start(t.app, engine_host, ping);
          into = std::move(outcome);
        },
        boost::asio::detached);
  };
  call(first);
  call(second);
  io.poll();  // both calls run until they wait
  EXPECT_EQ(pings, 1);
  EXPECT_FALSE(first.has_value() || second.has_value());

  engine_answers.cancel();
  io.restart();
  io.run();
  ASSERT_TRUE(first.has_value() && second.has_value());
  const std::string last = "[Docker] Failed to start Docker: Docker Desktop not found in registry";
  ASSERT_FALSE(first->ok());
  ASSERT_FALSE(second->ok());
  // Both calls end with the same text, while the pushed lines below appear once, so the second
  // call only passed on the outcome.
  EXPECT_EQ(first->error(), last);
  EXPECT_EQ(second->error(), last);
  EXPECT_EQ(pushed(t), (std::vector<std::string>{"[Docker] Configuring and starting Docker...",
                                                 "[Docker] Docker is running: false",
                                                 "[Docker] Starting Docker...", last}));

  // The set-up has ended: the next call runs one of its own.
  std::optional<status> third;
  // An expiry in the past lets the third call's ping finish at once, with nobody left to cancel
  // the timer.
  engine_answers.expires_at(boost::asio::steady_timer::time_point::min());
  call(third);
  // The run above ended for lack of work and left the context stopped; without a restart the next
  // run would return at once and the third call would never start.
  io.restart();
  io.run();
  EXPECT_EQ(pings, 2);
  ASSERT_TRUE(third.has_value());
  // Four lines from the shared set-up and four from the third call.
  EXPECT_EQ(pushed(t).size(), 8u);
}

}  // namespace
