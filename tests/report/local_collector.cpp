#include "local_collector.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

using clock_type = std::chrono::steady_clock;

int bound_socket(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a loopback socket");
  }
  port = ntohs(address.sin_port);
  return fd;
}

bool wait_readable(int fd, clock_type::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
  pollfd entry{fd, POLLIN, 0};
  return left.count() > 0 && poll(&entry, 1, static_cast<int>(left.count())) == 1;
}

std::optional<received_request> read_request(int fd, clock_type::time_point deadline) {
  std::string data;
  std::size_t header_end = std::string::npos;
  std::size_t body_length = 0;
  char chunk[4096];
  for (int reads = 0; reads < 1000; ++reads) {
    if (header_end != std::string::npos && data.size() >= header_end + 4 + body_length) break;
    if (!wait_readable(fd, deadline)) return std::nullopt;
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return std::nullopt;
    data.append(chunk, static_cast<std::size_t>(got));
    if (header_end == std::string::npos && (header_end = data.find("\r\n\r\n")) != std::string::npos) {
      std::string lower = data.substr(0, header_end);
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      const auto at = lower.find("\r\ncontent-length:");
      if (at != std::string::npos) body_length = std::stoul(lower.substr(at + 17));
    }
  }
  if (header_end == std::string::npos || data.size() < header_end + 4 + body_length) {
    return std::nullopt;
  }

  received_request request;
  std::size_t line_end = data.find("\r\n");
  const std::string request_line = data.substr(0, line_end);
  const auto first_space = request_line.find(' ');
  request.method = request_line.substr(0, first_space);
  request.target = request_line.substr(first_space + 1, request_line.rfind(' ') - first_space - 1);
  while (line_end < header_end) {
    const std::size_t next = data.find("\r\n", line_end + 2);
    const std::string line = data.substr(line_end + 2, next - line_end - 2);
    const auto colon = line.find(':');
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    line_end = next;
  }
  request.body = data.substr(header_end + 4, body_length);
  return request;
}

}  // namespace

local_collector::local_collector() {
  m_listener = bound_socket(m_port);
  listen(m_listener, 16);
}

local_collector::~local_collector() { close(m_listener); }

std::optional<received_request> local_collector::take(std::chrono::milliseconds wait) {
  const auto deadline = clock_type::now() + wait;
  if (!wait_readable(m_listener, deadline)) return std::nullopt;
  const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (connection < 0) return std::nullopt;
  auto request = read_request(connection, deadline);
  const char answer[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                        "Content-Length: 2\r\nConnection: close\r\n\r\n{}";
  send(connection, answer, sizeof answer - 1, MSG_NOSIGNAL);
  close(connection);
  return request;
}

int closed_port() {
  int port = 0;
  close(bound_socket(port));
  return port;
}
