#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/plugins/single_instance.hpp"

namespace {

using namespace shell::plugins;
namespace fs = std::filesystem;

struct temp_folder {
  fs::path root = fs::temp_directory_path() / ("zeva-si-" + std::to_string(getpid()));
  fs::path folder = root / "com.mervane.zevai.desktop";
  temp_folder() { fs::create_directories(root); }
  ~temp_folder() { fs::remove_all(root); }
};

struct inbox {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> texts;

  void add(std::string text) {
    std::lock_guard lock(mutex);
    texts.push_back(std::move(text));
    changed.notify_all();
  }
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return texts.size() >= count; });
  }
};

// Runs a second launch in a child process; answers its exit status (0: the
// text went to the running copy).
int second_launch(const fs::path& folder, const std::string& text) {
  pid_t child = fork();
  if (child == 0) {
    auto claim = claim_instance(folder, text, [](std::string) {});
    _exit(claim.ok() && !claim->listener ? 0 : 3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(single_instance, a_second_process_hands_its_text_to_the_first) {
  temp_folder tmp;
  inbox received;
  auto first =
      claim_instance(tmp.folder, "/|first", [&](std::string t) { received.add(std::move(t)); });
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first->listener);

  struct stat info {};
  ASSERT_EQ(stat(tmp.folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  EXPECT_EQ(second_launch(tmp.folder, "/home/u|ZEVA_AI|zeva-ai-desktop://a"), 0);
  EXPECT_EQ(second_launch(tmp.folder, "/tmp|ZEVA_AI"), 0);
  ASSERT_TRUE(received.wait_for(2));
  EXPECT_EQ(received.texts,
            (std::vector<std::string>{"/home/u|ZEVA_AI|zeva-ai-desktop://a", "/tmp|ZEVA_AI"}));
}

TEST(single_instance, a_large_hand_over_arrives_whole) {
  temp_folder tmp;
  inbox received;
  auto first =
      claim_instance(tmp.folder, "/|first", [&](std::string t) { received.add(std::move(t)); });
  ASSERT_TRUE(first.ok() && first->listener);
  std::string text = "/|ZEVA_AI|" + std::string(300000, 'x');
  EXPECT_EQ(second_launch(tmp.folder, text), 0);
  ASSERT_TRUE(received.wait_for(1));
  EXPECT_EQ(received.texts[0], text);
}

TEST(single_instance, a_socket_left_by_an_ended_copy_is_taken_over) {
  temp_folder tmp;
  {
    auto first = claim_instance(tmp.folder, "/|first", [](std::string) {});
    ASSERT_TRUE(first.ok() && first->listener);
  }
  // A copy that ended without cleaning up: its socket file stays, nobody listens.
  pid_t child = fork();
  if (child == 0) {
    auto claim = claim_instance(tmp.folder, "/|crashed", [](std::string) {});
    _exit(claim.ok() && claim->listener ? 0 : 3);  // leaves without the destructor
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(fs::exists(tmp.folder / "single-instance.sock"));

  auto next = claim_instance(tmp.folder, "/|next", [](std::string) {});
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_TRUE(next->listener);
}

// A first copy between its bind and its listen holds the lock beside the
// socket; a launch in that moment waits for it and then hands its text over,
// instead of taking the live socket for a stale one.
TEST(single_instance, a_launch_during_the_first_copys_claim_hands_its_text_over) {
  temp_folder tmp;
  fs::create_directories(tmp.folder);
  chmod(tmp.folder.c_str(), 0700);
  const fs::path socket_path = tmp.folder / "single-instance.sock";
  int lock =
      open((tmp.folder / "single-instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  std::string received;
  std::thread first([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    listen(fd, 4);
    flock(lock, LOCK_UN);
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, 5000) != 1) return;
    int peer = accept(fd, nullptr, nullptr);
    char buffer[256];
    for (ssize_t n; (n = read(peer, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    close(peer);
  });
  EXPECT_EQ(second_launch(tmp.folder, "/|second"), 0);
  first.join();
  EXPECT_EQ(received, "/|second");
  struct stat info {};
  EXPECT_EQ(stat(socket_path.c_str(), &info), 0);
  close(fd);
  close(lock);
}

// However few descriptors are left, a claim either fails with its reason or
// gives a running copy that stops again; none leaves a listener that can
// never be stopped.
TEST(single_instance, a_claim_short_of_descriptors_fails_or_stops) {
  for (int free_slots = 0; free_slots <= 4; ++free_slots) {
    temp_folder tmp;
    pid_t child = fork();
    if (child == 0) {
      // One claim first, with descriptors to spare: the undefined-behaviour
      // sanitizer checks the listener's dynamic type once per type and needs
      // descriptors of its own for that; later checks hit its cache.
      {
        temp_folder warm_up;
        auto first = claim_instance(warm_up.folder, "/|warm-up", [](std::string) {});
      }
      // Every descriptor below the limit in use but `free_slots`.
      rlimit limit{64, 64};
      setrlimit(RLIMIT_NOFILE, &limit);
      std::vector<int> filled;
      for (int fd; (fd = dup(0)) >= 0;) filled.push_back(fd);
      for (int i = 0; i < free_slots; ++i) close(filled.at(filled.size() - 1 - i));
      auto claim = claim_instance(tmp.folder, "/|x", [](std::string) {});
      if (!claim.ok()) _exit(claim.error().empty() ? 3 : 0);
      claim->listener.reset();  // the running copy's end
      _exit(0);
    }
    int status = -1;
    for (int waited = 0; waited < 100; ++waited) {
      if (waitpid(child, &status, WNOHANG) == child) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (waitpid(child, nullptr, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      ADD_FAILURE() << "the claim with " << free_slots << " free descriptors did not end";
      continue;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << free_slots;
  }
}

TEST(single_instance, the_socket_goes_with_the_running_copy) {
  temp_folder tmp;
  {
    auto first = claim_instance(tmp.folder, "/|first", [](std::string) {});
    ASSERT_TRUE(first.ok() && first->listener);
    EXPECT_TRUE(fs::exists(tmp.folder / "single-instance.sock"));
  }
  EXPECT_FALSE(fs::exists(tmp.folder / "single-instance.sock"));
}

TEST(single_instance, refuses_a_folder_that_is_not_its_own_directory) {
  temp_folder tmp;
  fs::create_directories(tmp.root / "elsewhere");
  fs::create_symlink(tmp.root / "elsewhere", tmp.folder);
  auto claim = claim_instance(tmp.folder, "/|x", [](std::string) {});
  ASSERT_FALSE(claim.ok());
  EXPECT_NE(claim.error().find("is not a directory of this user"), std::string::npos)
      << claim.error();
}

TEST(single_instance, a_folder_open_to_others_is_restricted) {
  temp_folder tmp;
  fs::create_directories(tmp.folder);
  chmod(tmp.folder.c_str(), 0777);
  auto claim = claim_instance(tmp.folder, "/|x", [](std::string) {});
  ASSERT_TRUE(claim.ok()) << claim.error();
  struct stat info {};
  stat(tmp.folder.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(single_instance, refuses_hand_overs_from_another_user) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  temp_folder tmp;
  inbox received;
  auto first =
      claim_instance(tmp.folder, "/|first", [&](std::string t) { received.add(std::move(t)); });
  ASSERT_TRUE(first.ok() && first->listener);
  // Open the way on purpose, so that only the peer check stands.
  chmod(tmp.root.c_str(), 0755);
  chmod(tmp.folder.c_str(), 0755);
  chmod((tmp.folder / "single-instance.sock").c_str(), 0777);

  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(4);
    // Not the folder's owner, so it speaks to the socket directly.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = (tmp.folder / "single-instance.sock").string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(5);
    const char text[] = "/|intruder|zeva-ai-desktop://x";
    // The running copy may close before reading: that is the refusal.
    (void)send(fd, text, sizeof text - 1, MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    char byte;
    while (read(fd, &byte, 1) > 0) {
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user could not reach the socket";

  // A hand-over of the same user still arrives, and it is the only one.
  EXPECT_EQ(second_launch(tmp.folder, "/|same-user"), 0);
  ASSERT_TRUE(received.wait_for(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(received.texts, std::vector<std::string>{"/|same-user"});
}

// A peer of this user that sends one byte at a time, each well within the
// read time-out: it is cut at the hand-over deadline, never delivered, and
// a proper hand-over queued behind it is served.
TEST(single_instance, a_trickling_peer_is_cut_at_the_deadline) {
  using clock_type = std::chrono::steady_clock;
  constexpr auto deadline = std::chrono::milliseconds(1000);
  temp_folder tmp;
  inbox received;
  auto first = claim_instance(
      tmp.folder, "/|first", [&](std::string t) { received.add(std::move(t)); }, deadline);
  ASSERT_TRUE(first.ok() && first->listener);

  int slow = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (tmp.folder / "single-instance.sock").string();
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(connect(slow, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const auto started = clock_type::now();
  std::thread behind([&] { EXPECT_EQ(second_launch(tmp.folder, "/|behind"), 0); });

  // One byte every 200 ms, for at most 15 s, until the copy hangs up.
  bool cut = false;
  const std::string trickle = "/|slow|zeva-ai-desktop://trickle";
  for (int i = 0; i < 75 && !cut; ++i) {
    if (send(slow, &trickle[i % trickle.size()], 1, MSG_NOSIGNAL) != 1) cut = true;
    pollfd wait{slow, POLLIN, 0};
    if (!cut && poll(&wait, 1, 200) > 0) {
      char byte;
      cut = read(slow, &byte, 1) <= 0;
    }
  }
  const auto held = clock_type::now() - started;
  close(slow);
  behind.join();
  EXPECT_TRUE(cut);
  EXPECT_GE(held, deadline);
  EXPECT_LT(held, deadline + std::chrono::seconds(5));
  ASSERT_TRUE(received.wait_for(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(received.texts, std::vector<std::string>{"/|behind"});
}

}  // namespace
