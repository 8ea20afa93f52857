// Each way the engine cannot be reached, over real sockets and as a user who
// is not root: what the page's diagnosis is told, the ping's text and the
// set-up's advice.
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docker/container_commands.hpp"
#include "docker/docker_manager.hpp"
#include "docker/image_commands.hpp"
#include "test_app.hpp"

namespace {

namespace fs = std::filesystem;

// The three texts one child process sends back for one host, in the order in which it asks for
// them.
struct told {
  std::string problem;  // the answer of docker_engine_problem
  std::string ping;     // the rejection of docker_ping
  std::string set_up;   // the rejection of docker_config_and_start
};

// Asks through the commands as the page does, in a child process that first
// becomes the user nobody when this one is root: root passes every file
// mode. Empty texts when the child failed.
told ask_as_unprivileged_user(const std::string& host) {
  // The child writes its answers to the second descriptor and the parent reads them from the
  // first. A process cannot take root back after setuid, so the switch of user happens in a child
  // and the test itself stays root.
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    if (geteuid() == 0) {
      // The order matters: the supplementary groups and the group id go first, because after
      // setuid the process may no longer change them. A group kept from root could let the child
      // into a socket it should be refused.
      const passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
          setuid(nobody->pw_uid) != 0) {
        // _exit leaves without running the exit handlers and stream flushes copied from the
        // parent. The non-zero status makes the parent return empty texts.
        _exit(2);
      }
    }
    // Declared outside the inner block so that the app and the manager are destroyed before the
    // answers are sent; _exit would not run their destructors.
    std::string out;
    {
      test_support::test_app t;
      // The short time-out keeps the socket that never answers from holding up the test: each
      // request to it gives up after 300 ms.
      auto manager = DockerManager::make(
          docker::engine_settings{.host = host, .request_timeout = std::chrono::milliseconds(300)});
      if (!manager) _exit(3);
      t.app.state().manage(std::move(*manager));
      shell::command_router router;
      for (auto& row : docker_container_commands()) router.add(std::move(row));
      for (auto& row : docker_image_commands()) router.add(std::move(row));
      // A newline separates the answers, so the first two must not contain one; the third may,
      // since the parent takes everything after the second newline.
      out = t.call(router, "docker_engine_problem").payload + "\n" +
            t.call(router, "docker_ping").payload + "\n" +
            t.call(router, "docker_config_and_start").payload;
    }
    const char* at = out.data();
    std::size_t left = out.size();
    while (left > 0) {
      // write may take fewer bytes than asked, so the loop moves on by what was taken until
      // nothing is left.
      const ssize_t n = write(pipe_fds[1], at, left);
      if (n <= 0) _exit(4);
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  // The parent's copy of the write end has to go before reading, otherwise the pipe never reports
  // its end and the loop below waits forever.
  close(pipe_fds[1]);
  std::string out;
  char buffer[4096];
  // Reads to the end before waiting for the child: a child blocked on a full pipe would never exit
  // if the wait came first.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(pipe_fds[0]);
  int child_status = 0;
  // When fork failed, no process holds the write end, so the read above ended at once and this
  // check returns the empty texts.
  if (child < 0 || waitpid(child, &child_status, 0) != child || !WIFEXITED(child_status) ||
      WEXITSTATUS(child_status) != 0) {
    return {};
  }
  const auto first = out.find('\n');
  const auto second = out.find('\n', first + 1);
  // Without a first newline the second search starts again at 0, because npos + 1 wraps, and finds
  // nothing either; both cases end here.
  if (first == std::string::npos || second == std::string::npos) return {};
  // For "a\nb\nc" the newlines are at 1 and 3, which gives "a" from 0, "b" as one character from
  // 2, and "c" from 4.
  return {out.substr(0, first), out.substr(first + 1, second - first - 1), out.substr(second + 1)};
}

// A unix socket bound at `path`, listening unless told otherwise; closed with
// the test.
struct unix_socket {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  // bind creates the socket's file, so the folder must exist and the path must be free. Callers
  // set the file's mode afterwards. Closing the descriptor leaves the file in place.
  unix_socket(const fs::path& path, bool listening) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts a path that does not fit and still ends it with a zero byte, so paths under
    // test have to stay short.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    if (listening) {
      // Nothing here ever accepts. The kernel completes up to about eight connections by itself,
      // which is how a client can connect and then get no answer.
      EXPECT_EQ(listen(fd, 8), 0);
    }
  }
  // A copy would close the same descriptor a second time.
  unix_socket(const unix_socket&) = delete;
  unix_socket& operator=(const unix_socket&) = delete;
  ~unix_socket() { close(fd); }
};

// A loopback port that is bound and takes no connection.
struct bound_tcp_port {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  unsigned short port = 0;
  // The port in the zeroed address is 0, which lets the kernel pick a free one; getsockname then
  // reads back which it was. Holding the bound socket keeps other programs off that port during
  // the test.
  bound_tcp_port() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
  bound_tcp_port(const bound_tcp_port&) = delete;
  bound_tcp_port& operator=(const bound_tcp_port&) = delete;
  ~bound_tcp_port() { close(fd); }
};

// A folder every user may enter, with a Docker Engine program in it, named to
// the code under test as installed (Docker Desktop is not).
class EngineFault : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeva-engine-fault-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    // mkdtemp makes the folder for its owner alone, and the child running as nobody would then be
    // stopped here in every case, whatever the socket's own mode.
    fs::permissions(m_root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    std::ofstream(m_root / "dockerd") << "#!/bin/sh\n";
    fs::permissions(m_root / "dockerd", fs::perms::owner_all | fs::perms::group_exec |
                                            fs::perms::others_exec | fs::perms::others_read);
    // The variables are set before any fork, so each child inherits them. The no-desktop folder is
    // never created, which is what makes Docker Desktop count as not installed.
    setenv("HOME", m_root.c_str(), 1);
    setenv("DOCKER_DESKTOP_INSTALL_DIR", (m_root / "no-desktop").c_str(), 1);
    setenv("DOCKER_ENGINE_PROGRAM", (m_root / "dockerd").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    // A folder left without any permission could not be emptied by a user who is not root, so the
    // owner's bits are added back before the removal. Errors are ignored to let the clean-up go as
    // far as it can.
    for (const auto& entry : fs::directory_iterator(m_root, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_root, ignored);
    unsetenv("DOCKER_DESKTOP_INSTALL_DIR");
    unsetenv("DOCKER_ENGINE_PROGRAM");
  }

  fs::path m_root;
};

TEST_F(EngineFault, EachFailureIsToldForWhatItIs) {
  const fs::path absent = m_root / "absent.sock";

  // The socket's file outlives its descriptor, so a connection finds the path but no listener and
  // is refused, unlike the absent path above.
  const fs::path unheard = m_root / "unheard.sock";
  { unix_socket closed_at_once(unheard, false); }
  // Open to all, so that the missing listener is the sole reason for the failure.
  fs::permissions(unheard, fs::perms::all);

  const fs::path locked = m_root / "locked.sock";
  unix_socket locked_socket(locked, true);
  // Connecting to a unix socket needs write permission on its file. With no bits set even the
  // owner is refused, so this row also works when the test is not run as root.
  fs::permissions(locked, fs::perms::none);

  // The socket is bound and opened to everyone while the folder can still be entered; the folder
  // is shut last. The refusal can then come from the folder alone.
  const fs::path shut = m_root / "shut";
  fs::create_directory(shut);
  const fs::path behind = shut / "engine.sock";
  unix_socket behind_socket(behind, true);
  fs::permissions(behind, fs::perms::all);
  fs::permissions(shut, fs::perms::none);

  const fs::path silent = m_root / "silent.sock";
  unix_socket silent_socket(silent, true);
  fs::permissions(silent, fs::perms::all);

  // Owned by another user or group: only root can hand a file over, so
  // these rows need a test run as root (whose child is then nobody).
  const bool as_root = geteuid() == 0;
  // getpwnam may return storage that a later passwd lookup overwrites, so this pointer has to be
  // used before the getpwuid call further down.
  const passwd* daemon_user = getpwnam("daemon");
  const group* daemon_group = getgrnam("daemon");
  // The daemon account is needed only for the chown calls, so a run without root does not depend
  // on it.
  ASSERT_TRUE(!as_root || (daemon_user != nullptr && daemon_group != nullptr));

  const fs::path grouped = m_root / "grouped.sock";
  unix_socket grouped_socket(grouped, true);
  fs::permissions(grouped, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::group_write);

  const fs::path owned = m_root / "owned.sock";
  unix_socket owned_socket(owned, true);
  fs::permissions(owned, fs::perms::owner_read | fs::perms::owner_write);

  // A rootless engine under another user's runtime folder.
  const fs::path runtime = m_root / "run" / "user" / "1";
  fs::create_directories(runtime);
  const fs::path rootless = runtime / "docker.sock";
  unix_socket rootless_socket(rootless, true);
  fs::permissions(rootless, fs::perms::all);
  // The socket stays open to all and its folder becomes 0700, so the diagnosis must name the
  // folder and not the socket's owner.
  fs::permissions(runtime, fs::perms::owner_all);
  if (as_root) {
    ASSERT_EQ(chown(grouped.c_str(), 0, daemon_group->gr_gid), 0);
    ASSERT_EQ(chown(owned.c_str(), daemon_user->pw_uid, 0), 0);
    ASSERT_EQ(chown(runtime.c_str(), daemon_user->pw_uid, daemon_user->pw_gid), 0);
  }

  bound_tcp_port tcp;
  const std::string tcp_host = "tcp://127.0.0.1:" + std::to_string(tcp.port);

  const std::string no_start =
      "Docker Engine is installed but not running: start it with \"sudo systemctl start "
      "docker\"";
  // One way to fail, with the parts of the three answers that differ; the fixed beginnings are
  // added where they are compared.
  struct row {
    const char* what;
    std::string host;
    nlohmann::ordered_json problem;
    std::string ping;    // after "Docker is not running: "
    std::string reason;  // after "[Docker] Failed to start Docker: "
    bool needs_root = false;
  };
  const auto cannot_connect = [](const fs::path& path, const char* why) {
    return "Cannot connect to the Docker engine at unix://" + path.string() + ": " + why;
  };
  // The object keeps insertion order and update appends new keys, so the result reads cause,
  // address, denial and then the owner, group or folder. The order counts because the dumped text
  // is compared.
  const auto denied = [](const fs::path& path, const nlohmann::ordered_json& denial) {
    nlohmann::ordered_json problem = {{"cause", "access-denied"}, {"address", path.string()}};
    problem.update(denial);
    return problem;
  };
  const auto denied_because = [](const fs::path& path, const std::string& cure) {
    return "Permission denied on the Docker engine at " + path.string() + ": " + cure;
  };
  const auto engine_at = [](const fs::path& path, const char* cause) {
    return nlohmann::ordered_json{{"cause", cause}, {"address", path.string()}};
  };
  // The owner of the files this test makes: root, or the user it runs as.
  const std::string maker = getpwuid(geteuid())->pw_name;
  const std::vector<row> all_rows = {
      {"no socket at the path", "unix://" + absent.string(), engine_at(absent, "no-engine"),
       cannot_connect(absent, "No such file or directory"), no_start},
      {"a socket nobody listens on", "unix://" + unheard.string(), engine_at(unheard, "no-engine"),
       cannot_connect(unheard, "Connection refused"), no_start},
      {"a socket that lets nobody in", "unix://" + locked.string(),
       denied(locked, {{"denial", "owner"}, {"owner", maker}}),
       cannot_connect(locked, "Permission denied"),
       denied_because(locked, "its socket lets in only its owner \"" + maker +
                                  "\"; use the engine as that user, or point DOCKER_HOST at an "
                                  "engine this user may use")},
      {"a socket in a folder this user may not enter", "unix://" + behind.string(),
       denied(behind, {{"denial", "folder"}, {"folder", shut.string()}}),
       cannot_connect(behind, "Permission denied"),
       denied_because(behind, "this user may not enter the folder " + shut.string() +
                                  " on the way to it; point DOCKER_HOST at an engine this user "
                                  "may reach")},
      {"a socket that lets its group in", "unix://" + grouped.string(),
       denied(grouped, {{"denial", "group"}, {"group", "daemon"}}),
       cannot_connect(grouped, "Permission denied"),
       denied_because(grouped,
                      "add this user to the \"daemon\" group, then sign out and sign in again"),
       true},
      {"a socket that lets in its owner alone", "unix://" + owned.string(),
       denied(owned, {{"denial", "owner"}, {"owner", "daemon"}}),
       cannot_connect(owned, "Permission denied"),
       denied_because(owned,
                      "its socket lets in only its owner \"daemon\"; use the engine as that user, "
                      "or point DOCKER_HOST at an engine this user may use"),
       true},
      {"a socket every user may use in another user's folder of mode 0700",
       "unix://" + rootless.string(),
       denied(rootless, {{"denial", "folder"}, {"folder", runtime.string()}}),
       cannot_connect(rootless, "Permission denied"),
       denied_because(rootless, "this user may not enter the folder " + runtime.string() +
                                    " on the way to it; point DOCKER_HOST at an engine this user "
                                    "may reach"),
       true},
      {"a socket that takes the connection and never answers", "unix://" + silent.string(),
       engine_at(silent, "unreachable"), "Timeout error",
       "The Docker engine at " + silent.string() + " cannot be reached: Timeout error"},
      {"a tcp address on loopback", tcp_host,
       nlohmann::ordered_json{{"cause", "unreachable"}, {"address", tcp_host}},
       "Unsupported Docker host " + tcp_host + ": only unix:// addresses work here",
       "The Docker engine at " + tcp_host + " cannot be reached: Unsupported Docker host " +
           tcp_host + ": only unix:// addresses work here"},
  };
  for (const auto& r : all_rows) {
    // Without root the chown calls were skipped and the child still owns these files, so it would
    // be let in.
    if (r.needs_root && !as_root) continue;
    // Each row gets its own child and manager, so nothing learnt about one host reaches the next.
    const told got = ask_as_unprivileged_user(r.host);
    EXPECT_EQ(got.problem, r.problem.dump()) << r.what;
    EXPECT_EQ(got.ping, "Docker is not running: " + r.ping) << r.what;
    EXPECT_EQ(got.set_up, "[Docker] Failed to start Docker: " + r.reason) << r.what;
  }
}

}  // namespace
