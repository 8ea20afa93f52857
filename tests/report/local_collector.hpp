// A report collector on 127.0.0.1 for the tests: accepts one HTTP or HTTPS
// request at a time when asked and answers 200.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

struct received_request {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
};

struct ssl_ctx_st;

class local_collector {
 public:
  local_collector();
  // Serves HTTPS with the PEM certificate chain and key.
  local_collector(const std::string& certificate_file, const std::string& key_file);
  ~local_collector();
  local_collector(const local_collector&) = delete;
  local_collector& operator=(const local_collector&) = delete;

  int port() const { return m_port; }

  // Accepts one connection within the wait, reads its request and answers
  // 200. Connections that are never taken stay unanswered.
  std::optional<received_request> take(std::chrono::milliseconds wait);

 private:
  int m_listener = -1;
  int m_port = 0;
  ssl_ctx_st* m_tls = nullptr;
};

// A port on 127.0.0.1 on which nothing listens.
int closed_port();

// A test certificate authority and a server certificate for 127.0.0.1 that
// it signed, written into a fresh folder that is removed with the object.
struct test_certificates {
  test_certificates();
  ~test_certificates();
  std::string folder;
  std::string ca_file;
  std::string server_certificate;
  std::string server_key;
};
