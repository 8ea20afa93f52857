// Unix sockets where an engine's socket should be, that never answer: one
// that accepts connections and reads requests but writes nothing, one whose
// queue of connections is full and which never accepts, and a socket file
// left behind with nobody listening on it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace docker_faults {

inline sockaddr_un socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  return address;
}

// A bound unix socket at `path`, listening with `backlog` unless negative.
inline int bound_socket(const std::string& path, int backlog) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = socket_address(path);
  unlink(path.c_str());
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return -1;
  if (backlog >= 0 && listen(fd, backlog) != 0) return -1;
  return fd;
}

class silent_socket {
 public:
  enum class kind { accepts_never_replies, never_accepts, nobody_listening };

  silent_socket(std::string path, kind what) : m_path(std::move(path)) {
    switch (what) {
      case kind::accepts_never_replies:
        m_listener = bound_socket(m_path, 64);
        m_thread = std::thread([this] { accept_and_read(); });
        break;
      case kind::never_accepts: {
        // A queue of one, filled by a connection of our own.
        m_listener = bound_socket(m_path, 0);
        int filler = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address = socket_address(m_path);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        m_held.push_back(filler);
        break;
      }
      case kind::nobody_listening:
        m_listener = bound_socket(m_path, -1);
        break;
    }
  }

  ~silent_socket() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    for (int fd : m_held) close(fd);
    if (m_listener >= 0) close(m_listener);
    unlink(m_path.c_str());
  }
  silent_socket(const silent_socket&) = delete;
  silent_socket& operator=(const silent_socket&) = delete;

  bool ready() const { return m_listener >= 0; }
  std::string host() const { return "unix://" + m_path; }

 private:
  // Accepts every connection and discards what it sends, until stopped;
  // each wait is short, so the stop is seen within 50 ms.
  void accept_and_read() {
    std::array<char, 4096> sink;
    while (!m_stop) {
      std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
      for (int fd : m_held) watched.push_back({fd, POLLIN, 0});
      if (poll(watched.data(), watched.size(), 50) <= 0) continue;
      if (watched[0].revents & POLLIN) {
        int accepted = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0) m_held.push_back(accepted);
      }
      // A connection its client has closed is closed here too.
      for (std::size_t i = 1; i < watched.size(); ++i) {
        if (watched[i].revents == 0) continue;
        if (read(watched[i].fd, sink.data(), sink.size()) > 0) continue;
        close(watched[i].fd);
        std::erase(m_held, watched[i].fd);
      }
    }
  }

  std::string m_path;
  int m_listener = -1;
  std::vector<int> m_held;
  std::atomic<bool> m_stop = false;
  std::thread m_thread;
};

}  // namespace docker_faults
