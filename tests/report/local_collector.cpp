#include "local_collector.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Reads one request through `read_some` (which answers the bytes read, 0 at
// the end or on a time-out).
std::optional<received_request> read_request(const std::function<int(char*, int)>& read_some) {
  std::string data;
  std::size_t header_end = std::string::npos;
  std::size_t body_length = 0;
  char chunk[4096];
  for (int reads = 0; reads < 1000; ++reads) {
    if (header_end != std::string::npos && data.size() >= header_end + 4 + body_length) break;
    const int got = read_some(chunk, sizeof chunk);
    if (got <= 0) return std::nullopt;
    data.append(chunk, static_cast<std::size_t>(got));
    if (header_end == std::string::npos &&
        (header_end = data.find("\r\n\r\n")) != std::string::npos) {
      const std::string head = lower_case(data.substr(0, header_end));
      const auto at = head.find("\r\ncontent-length:");
      if (at != std::string::npos) body_length = std::stoul(head.substr(at + 17));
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
    request.headers[lower_case(line.substr(0, colon))] =
        line.substr(line.find_first_not_of(' ', colon + 1));
    line_end = next;
  }
  request.body = data.substr(header_end + 4, body_length);
  return request;
}

constexpr char answer[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
    "Content-Length: 2\r\nConnection: close\r\n\r\n{}";

}  // namespace

local_collector::local_collector() {
  m_listener = bound_socket(m_port);
  listen(m_listener, 16);
}

local_collector::local_collector(const std::string& certificate_file, const std::string& key_file)
    : local_collector() {
  m_tls = SSL_CTX_new(TLS_server_method());
  if (!m_tls || SSL_CTX_use_certificate_chain_file(m_tls, certificate_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(m_tls, key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
    throw std::runtime_error("cannot load the test server certificate");
  }
}

local_collector::~local_collector() {
  if (m_tls) SSL_CTX_free(m_tls);
  close(m_listener);
}

std::optional<received_request> local_collector::take(std::chrono::milliseconds wait) {
  pollfd entry{m_listener, POLLIN, 0};
  if (poll(&entry, 1, static_cast<int>(wait.count())) != 1) return std::nullopt;
  const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (connection < 0) return std::nullopt;
  // Every read and write of the connection gives up after the whole wait.
  timeval limit{static_cast<time_t>(wait.count() / 1000),
                static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);

  std::optional<received_request> request;
  if (m_tls) {
    SSL* tls = SSL_new(m_tls);
    SSL_set_fd(tls, connection);
    if (SSL_accept(tls) == 1) {
      request = read_request([tls](char* into, int size) { return SSL_read(tls, into, size); });
      if (request) SSL_write(tls, answer, sizeof answer - 1);
      SSL_shutdown(tls);
    }
    SSL_free(tls);
  } else {
    request = read_request([connection](char* into, int size) {
      return static_cast<int>(recv(connection, into, static_cast<std::size_t>(size), 0));
    });
    if (request) send(connection, answer, sizeof answer - 1, MSG_NOSIGNAL);
  }
  close(connection);
  return request;
}

int closed_port() {
  int port = 0;
  close(bound_socket(port));
  return port;
}

test_certificates::test_certificates() {
  char pattern[] = "/tmp/zeva-report-tls-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
  folder = pattern;
  ca_file = folder + "/ca.pem";
  server_certificate = folder + "/server.pem";
  server_key = folder + "/server.key";
  const std::string key_options =
      " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1";
  const std::string commands =
      "cd '" + folder + "' && openssl req -x509" + key_options +
      " -keyout ca.key -out ca.pem -subj '/CN=Zeva Test CA'"
      " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign,cRLSign"
      " && openssl req -x509" +
      key_options +
      " -keyout server.key -out server.pem -subj /CN=127.0.0.1 -CA ca.pem -CAkey ca.key"
      " -addext subjectAltName=IP:127.0.0.1 -addext basicConstraints=CA:FALSE"
      " >/dev/null 2>&1";
  if (std::system(commands.c_str()) != 0)
    throw std::runtime_error("openssl could not make certificates");
}

test_certificates::~test_certificates() { std::filesystem::remove_all(folder); }
