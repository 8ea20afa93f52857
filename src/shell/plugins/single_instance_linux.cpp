#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "shell/plugins/single_instance.hpp"

namespace shell::plugins {
namespace {

constexpr std::size_t max_handover = 1 << 20;
constexpr int io_timeout_ms = 2000;

std::string errno_text() { return std::strerror(errno); }

void set_timeout(int fd) {
  timeval limit{io_timeout_ms / 1000, (io_timeout_ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool peer_is_same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// The folder must be this user's own directory, reachable by nobody else.
status prepare_folder(const std::filesystem::path& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail("Failed to create " + folder.string() + ": " + errno_text());
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0)
    return fail("Failed to inspect " + folder.string() + ": " + errno_text());
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    return fail(folder.string() + " is not a directory of this user");
  }
  if ((info.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
    return fail("Failed to restrict " + folder.string() + ": " + errno_text());
  }
  return ok_status();
}

result<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof address.sun_path)
    return fail("the socket path " + text + " is too long");
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

class socket_listener : public instance_listener {
 public:
  // Takes over the listening socket and the stop signal (an eventfd).
  socket_listener(int fd, int stop, std::filesystem::path path,
                  std::function<void(std::string)> on_text, std::chrono::milliseconds deadline)
      : m_fd(fd),
        m_stop(stop),
        m_path(std::move(path)),
        m_on_text(std::move(on_text)),
        m_deadline(deadline) {
    m_thread = std::thread([this] { serve(); });
  }
  ~socket_listener() override {
    std::uint64_t one = 1;
    if (write(m_stop, &one, sizeof one) < 0) std::perror("single instance");
    m_thread.join();
    close(m_fd);
    close(m_stop);
    unlink(m_path.c_str());
  }

 private:
  void serve() {
    while (true) {
      pollfd waits[2] = {{m_fd, POLLIN, 0}, {m_stop, POLLIN, 0}};
      if (poll(waits, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (waits[1].revents) return;
      int peer = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      take(peer);
      close(peer);
    }
  }

  void take(int peer) {
    if (!peer_is_same_user(peer)) {
      std::fprintf(stderr, "single instance: refused a hand-over from another user\n");
      return;
    }
    // The whole hand-over within the deadline, each piece within the read
    // time-out: a peer that trickles its text cannot hold the only thread
    // that takes hand-overs, nor the stop.
    const auto ends = std::chrono::steady_clock::now() + m_deadline;
    std::string text;
    char buffer[4096];
    while (text.size() <= max_handover) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(ends - std::chrono::steady_clock::now());
      if (left <= std::chrono::milliseconds::zero()) {
        std::fprintf(stderr, "single instance: dropped a hand-over that took longer than %lld ms\n",
                     static_cast<long long>(m_deadline.count()));
        return;
      }
      pollfd waits[2] = {{peer, POLLIN, 0}, {m_stop, POLLIN, 0}};
      int ready =
          poll(waits, 2, static_cast<int>(std::min<long long>(left.count(), io_timeout_ms)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) {
        std::fprintf(stderr, "single instance: a hand-over broke off: %s\n", std::strerror(errno));
        return;
      }
      if (waits[1].revents) return;
      if (ready == 0) {
        if (std::chrono::steady_clock::now() < ends) {
          std::fprintf(stderr, "single instance: a hand-over broke off: no data for %d ms\n",
                       io_timeout_ms);
          return;
        }
        continue;
      }
      ssize_t n = read(peer, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        std::fprintf(stderr, "single instance: a hand-over broke off: %s\n", std::strerror(errno));
        return;
      }
      if (n == 0) {
        m_on_text(std::move(text));
        return;
      }
      text.append(buffer, static_cast<std::size_t>(n));
    }
    std::fprintf(stderr, "single instance: refused a hand-over of more than %zu bytes\n",
                 max_handover);
  }

  int m_fd;
  int m_stop;
  std::filesystem::path m_path;
  std::function<void(std::string)> m_on_text;
  std::chrono::milliseconds m_deadline;
  std::thread m_thread;
};

enum class send_outcome { sent, nobody_listens, failed };

// Hands the text to the copy that listens at the address.
send_outcome send_text(const sockaddr_un& address, const std::string& text, std::string& error) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno_text();
    return send_outcome::failed;
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    bool stale = errno == ECONNREFUSED || errno == ENOENT;
    error = errno_text();
    close(fd);
    return stale ? send_outcome::nobody_listens : send_outcome::failed;
  }
  set_timeout(fd);
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = send(fd, text.data() + written, text.size() - written, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = errno_text();
      close(fd);
      return send_outcome::failed;
    }
    written += static_cast<std::size_t>(n);
  }
  shutdown(fd, SHUT_WR);
  // The running copy closes once it has read everything.
  char byte;
  while (read(fd, &byte, 1) > 0) {
  }
  close(fd);
  return send_outcome::sent;
}

// An exclusive lock on the file beside the socket, held while a launch
// decides whether it runs: a copy between its bind and its listen is never
// taken for one that ended.
class claim_lock {
 public:
  static result<claim_lock> take(const std::filesystem::path& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail("Failed to open " + path.string() + ": " + errno_text());
    while (flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      std::string error = "Failed to lock " + path.string() + ": " + errno_text();
      close(fd);
      return fail(std::move(error));
    }
    return claim_lock(fd);
  }
  claim_lock(claim_lock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  claim_lock& operator=(claim_lock&&) = delete;
  ~claim_lock() {
    if (m_fd >= 0) close(m_fd);  // closing lets the lock go
  }

 private:
  explicit claim_lock(int fd) : m_fd(fd) {}
  int m_fd;
};

}  // namespace

std::filesystem::path instance_folder(std::string_view identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return std::filesystem::path(runtime) / identifier;
  // Without a runtime folder: a folder of this user's own in /tmp, checked
  // like the other.
  return std::filesystem::path("/tmp") /
         (std::string(identifier) + "-" + std::to_string(geteuid()));
}

result<instance_claim> claim_instance(const std::filesystem::path& folder, const std::string& text,
                                      std::function<void(std::string)> on_text,
                                      std::chrono::milliseconds handover_deadline) {
  if (auto ready = prepare_folder(folder); !ready) {
    return fail("Failed to claim the single instance: " + ready.error());
  }
  const auto path = folder / "single-instance.sock";
  auto address = socket_address(path);
  if (!address) return fail("Failed to claim the single instance: " + address.error());
  auto lock = claim_lock::take(folder / "single-instance.lock");
  if (!lock) return fail("Failed to claim the single instance: " + lock.error());
  std::string error;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail("Failed to claim the single instance: " + errno_text());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
      if (listen(fd, 16) != 0) {
        error = errno_text();
        close(fd);
        unlink(path.c_str());
        return fail("Failed to claim the single instance: " + error);
      }
      // The listener's thread ends only on this signal: without it the
      // copy could never be stopped.
      int stop = eventfd(0, EFD_CLOEXEC);
      if (stop < 0) {
        error = errno_text();
        close(fd);
        unlink(path.c_str());
        return fail("Failed to claim the single instance: " + error);
      }
      return instance_claim{
          std::make_unique<socket_listener>(fd, stop, path, std::move(on_text), handover_deadline)};
    }
    error = errno_text();
    bool in_use = errno == EADDRINUSE;
    close(fd);
    if (!in_use) break;
    switch (send_text(*address, text, error)) {
      case send_outcome::sent:
        return instance_claim{};
      case send_outcome::nobody_listens:
        unlink(path.c_str());  // left behind by a copy that ended
        break;
      case send_outcome::failed:
        return fail("Failed to reach the running copy: " + error);
    }
  }
  return fail("Failed to claim the single instance: " + error);
}

}  // namespace shell::plugins
