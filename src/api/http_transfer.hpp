// One HTTPS exchange with libcurl on the calling thread: a new client for
// every request, TLS checked against the system's trust store and, when the
// setting EXTRA_CA_FILE names one, an extra CA certificate file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "result.hpp"

namespace api {

struct http_header {
  std::string name;
  std::string value;
};

struct http_request {
  std::string method;  // "GET" or "POST"
  std::string url;
  std::vector<http_header> headers;  // sent in this order
  std::optional<std::string> body;   // sent unchanged
  // Ends the exchange as soon as the reply's head has arrived; the body is
  // neither read nor kept.
  bool head_only = false;
};

struct http_reply {
  long status = 0;
  std::string content_type;  // the reply's "Content-Type", empty when absent
  std::string body;          // the raw bytes
};

// Blocks until the exchange ends; never writes anything out. Fails with
// "Failed to send request: {cause}" when no reply head arrived and with
// "Failed to read response: {cause}" when the body could not be read; the
// cause is the client's short description of the failure followed by
// " for url ({url})".
result<http_reply> perform_transfer(const http_request& request);

}  // namespace api
