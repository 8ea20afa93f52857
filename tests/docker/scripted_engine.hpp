// A local stand-in for the engine's socket that answers a container run from
// a script: create, start, an attach whose raw bytes the test chooses, and
// the inspect answer, and pings. Used for streams a real engine never sends
// (garbage or truncated frames), for exact inspect records and for the API
// versions that engines name and refuse.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace docker_test {

// An answer to an unversioned ping.
struct ping_answer {
  std::string status = "200 OK";
  std::string api_version{};  // the API-Version header, none when empty
  std::string body = "OK";
};

struct engine_script {
  std::string attach_bytes{};     // sent right after the 101 head
  bool hold_attach_open = false;  // keep the attach open until the engine stops
  // A DELETE is answered 204 and ends the held attach, as the removal of the
  // container ends its output; otherwise it is not scripted.
  bool removal_ends_attach = false;
  // Sent on the attach this long after attach_bytes.
  std::string attach_later{};
  std::chrono::milliseconds attach_delay{0};
  // A request whose line holds `stall_on` is answered with `stall_answer` (a
  // head and the start of its body), then with the bytes of `drip` one by
  // one, `drip_pause` apart; then nothing more, the connection held open
  // until the client closes it or the engine stops.
  std::string stall_on{};
  std::string stall_answer{};
  std::string drip{};
  std::chrono::milliseconds drip_pause{0};
  std::string inspect_status = "200 OK";
  std::string inspect_body = R"({"State":{"Running":true,"Status":"running","ExitCode":0}})";
  // Sent as the API-Version header of every answer, unless empty.
  std::string api_version{};
  // The answers to the unversioned pings in turn, the last one repeated;
  // when empty, "200 OK" with api_version.
  std::vector<ping_answer> unversioned_pings{};
  // A request naming a lower version is refused as engines refuse it (400,
  // "client version ... is too old"), unless empty.
  std::string minimum_api_version{};
};

class scripted_engine {
 public:
  // Listens at `path` when one is given, else in a folder of its own.
  explicit scripted_engine(engine_script script, std::string path = {})
      : m_script(std::move(script)) {
    m_folder = std::filesystem::temp_directory_path() /
               ("zeva-scripted-" + std::to_string(getpid()) + "-" + std::to_string(++counter()));
    std::filesystem::create_directories(m_folder);
    m_path = path.empty() ? (m_folder / "engine.sock").string() : std::move(path);
    m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", m_path.c_str());
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 16);
    m_acceptor = std::thread([this] { accept_loop(); });
  }

  ~scripted_engine() {
    m_stop = true;
    m_acceptor.join();
    for (auto& t : m_connections) t.join();
    close(m_listener);
    unlink(m_path.c_str());
    std::filesystem::remove_all(m_folder);
  }

  std::string host() const { return "unix://" + m_path; }

  // How many stalled answers the client gave up on by closing the connection.
  int stalls_closed_by_client() const { return m_stalls_closed; }

  // The request lines received so far ("GET /v1.41/_ping HTTP/1.1").
  std::vector<std::string> request_lines() const {
    std::lock_guard lock(m_mutex);
    return m_request_lines;
  }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }

  void accept_loop() {
    while (!m_stop) {
      pollfd p{m_listener, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      int connection = accept(m_listener, nullptr, nullptr);
      if (connection < 0) continue;
      m_connections.emplace_back([this, connection] { serve(connection); });
    }
  }

  // The request's head (and body, which is ignored); empty on failure.
  std::string read_request(int connection) {
    std::string data;
    char buffer[4096];
    for (int rounds = 0; rounds < 200 && !m_stop; ++rounds) {
      auto end = data.find("\r\n\r\n");
      if (end != std::string::npos) {
        auto length_at = data.find("Content-Length: ");
        std::size_t length =
            length_at == std::string::npos ? 0 : std::stoul(data.substr(length_at + 16));
        if (data.size() >= end + 4 + length) return data;
      }
      pollfd p{connection, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      auto n = read(connection, buffer, sizeof buffer);
      if (n <= 0) return {};
      data.append(buffer, static_cast<std::size_t>(n));
    }
    return {};
  }

  static void send_all(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      auto n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  std::string json_answer(const std::string& status, const std::string& body) const {
    return json_answer(status, body, m_script.api_version);
  }
  static std::string json_answer(const std::string& status, const std::string& body,
                                 const std::string& api_version) {
    std::string version;
    if (!api_version.empty()) version = "API-Version: " + api_version + "\r\n";
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\n" + version +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }

  // (major, minor) of "1.41"; (0, 0) for any other text.
  static std::pair<unsigned, unsigned> version_numbers(const std::string& text) {
    unsigned major = 0, minor = 0;
    if (std::sscanf(text.c_str(), "%u.%u", &major, &minor) != 2) return {0, 0};
    return {major, minor};
  }

  // The version a request line names ("GET /v1.41/_ping HTTP/1.1"), empty
  // for none.
  static std::string named_version(const std::string& line) {
    auto at = line.find(" /v");
    if (at == std::string::npos) return {};
    auto end = line.find('/', at + 3);
    return end == std::string::npos ? std::string() : line.substr(at + 3, end - at - 3);
  }

  ping_answer next_unversioned_ping() {
    std::lock_guard lock(m_mutex);
    const auto& pings = m_script.unversioned_pings;
    if (pings.empty()) return {.api_version = m_script.api_version};
    return pings[std::min(m_unversioned_pings++, pings.size() - 1)];
  }

  void serve(int connection) {
    std::string request = read_request(connection);
    std::string line = request.substr(0, request.find("\r\n"));
    {
      std::lock_guard lock(m_mutex);
      m_request_lines.push_back(line);
    }
    const std::string named = named_version(line);
    if (line.starts_with("GET /_ping ")) {
      auto answer = next_unversioned_ping();
      send_all(connection, json_answer(answer.status, answer.body, answer.api_version));
    } else if (!named.empty() && !m_script.minimum_api_version.empty() &&
               version_numbers(named) < version_numbers(m_script.minimum_api_version)) {
      send_all(connection, json_answer("400 Bad Request",
                                       R"({"message":"client version )" + named +
                                           " is too old. Minimum supported API version is " +
                                           m_script.minimum_api_version +
                                           R"(, please upgrade your client to a newer version"})"));
    } else if (!m_script.stall_on.empty() && line.find(m_script.stall_on) != std::string::npos) {
      stall(connection);
    } else if (m_script.removal_ends_attach && line.starts_with("DELETE ")) {
      m_removed = true;
      send_all(connection, "HTTP/1.1 204 No Content\r\n\r\n");
    } else if (line.find("/_ping ") != std::string::npos) {
      send_all(connection, json_answer("200 OK", "OK"));
    } else if (line.find("/containers/create") != std::string::npos) {
      send_all(connection, json_answer("201 Created", R"({"Id":"fake1","Warnings":[]})"));
    } else if (line.find("/start") != std::string::npos) {
      send_all(connection, "HTTP/1.1 204 No Content\r\n\r\n");
    } else if (line.find("/attach") != std::string::npos) {
      send_all(connection,
               "HTTP/1.1 101 UPGRADED\r\nContent-Type: application/vnd.docker.raw-stream\r\n"
               "Connection: Upgrade\r\nUpgrade: tcp\r\n\r\n" +
                   m_script.attach_bytes);
      if (!m_script.attach_later.empty()) {
        std::this_thread::sleep_for(m_script.attach_delay);
        send_all(connection, m_script.attach_later);
      }
      while (m_script.hold_attach_open && !m_stop && !m_removed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    } else if (line.find("/json") != std::string::npos) {
      send_all(connection, json_answer(m_script.inspect_status, m_script.inspect_body));
    } else {
      send_all(connection, json_answer("404 Not Found", R"({"message":"not scripted"})"));
    }
    close(connection);
  }

  void stall(int connection) {
    send_all(connection, m_script.stall_answer);
    for (char byte : m_script.drip) {
      std::this_thread::sleep_for(m_script.drip_pause);
      send_all(connection, std::string(1, byte));
    }
    char buffer[256];
    while (!m_stop) {
      pollfd p{connection, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      if (read(connection, buffer, sizeof buffer) <= 0) {
        ++m_stalls_closed;
        return;
      }
    }
  }

  engine_script m_script;
  std::atomic<int> m_stalls_closed{0};
  std::filesystem::path m_folder;
  std::string m_path;
  int m_listener = -1;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_removed{false};
  std::thread m_acceptor;
  std::vector<std::thread> m_connections;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_request_lines;  // guarded by m_mutex
  std::size_t m_unversioned_pings = 0;       // guarded by m_mutex
};

// One frame of the multiplexed attach stream.
inline std::string attach_frame(std::string_view payload, char kind = 1) {
  std::string out{kind, 0, 0, 0};
  auto n = static_cast<std::uint32_t>(payload.size());
  out += static_cast<char>(n >> 24);
  out += static_cast<char>(n >> 16);
  out += static_cast<char>(n >> 8);
  out += static_cast<char>(n);
  return out + std::string(payload);
}

}  // namespace docker_test
