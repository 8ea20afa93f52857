// One HTTPS exchange with libcurl on the calling thread: a new client for
// every request, TLS checked against the system's trust store and, when the
// setting EXTRA_CA_FILE names one, an extra CA certificate file.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "result.hpp"
#include "transfer/abort_signal.hpp"

namespace api {

struct http_header {
  std::string name;
  std::string value;
};

// How long an exchange may take at each step; a step that takes longer fails
// with the client's "Timeout was reached".
struct transfer_limits {
  // Until the connection, TLS included, stands.
  std::chrono::milliseconds connect = std::chrono::seconds(30);
  // From the start until the head of the final reply has arrived.
  std::chrono::milliseconds head = std::chrono::seconds(30);
  // The body fails when fewer than this many bytes a second arrive ...
  long low_speed_bytes = 1;
  // ... for this long.
  std::chrono::seconds low_speed_time = std::chrono::seconds(30);
};

struct http_request {
  std::string method;  // "GET" or "POST"
  std::string url;
  std::vector<http_header> headers;  // sent in this order
  std::optional<std::string> body;   // sent unchanged
  // Ends the exchange as soon as the reply's head has arrived; the body is
  // neither read nor kept.
  bool head_only = false;
  transfer_limits limits;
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
// " for url ({url})". A request of `abort` ends the exchange at once, as a
// failure of the step it was in.
result<http_reply> perform_transfer(const http_request& request,
                                    transfer::abort_signal* abort = nullptr);

}  // namespace api
