// The crash and error reporting client: captures fatal errors and sends them
// to the report service from a thread of its own.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "result.hpp"

namespace report {

// How long closing may take to send the reports still queued.
inline constexpr std::chrono::milliseconds default_shutdown_time{2000};

struct client_state;

class report_client {
 public:
  // A client with reporting off: captures are dropped.
  report_client() = default;
  report_client(report_client&& other) noexcept = default;
  report_client& operator=(report_client&& other) noexcept;
  // Closes with the default shutdown time.
  ~report_client();

  bool enabled() const { return m_state != nullptr; }

  // Queues a fatal report of the message; never waits for the network and
  // may be called from any thread. Sends exactly the message it is given.
  void capture_fatal(std::string message) const;

  // Sends the queued reports within the timeout, then stops the sender. Later
  // captures are dropped. Calling it again does nothing.
  void close(std::chrono::milliseconds timeout = default_shutdown_time);

 private:
  friend result<report_client> start_client(std::string_view dsn, std::string release);
  explicit report_client(std::shared_ptr<client_state> state);

  std::shared_ptr<client_state> m_state;
};

// Starts the client for the report-service address (REPORT_DSN) and release.
// An empty address turns reporting off and says so once on standard error.
// An address that cannot be read fails with "invalid report-service address:
// {cause}". While the client lives, an unhandled exception that reaches
// std::terminate is captured as fatal and flushed before the process aborts.
result<report_client> start_client(std::string_view dsn, std::string release);

}  // namespace report
