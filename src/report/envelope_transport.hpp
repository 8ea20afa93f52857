// Posts envelopes to the report service over HTTP(S), one request at a time.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "report/dsn.hpp"
#include "result.hpp"

namespace report {

class envelope_transport {
 public:
  using clock = std::chrono::steady_clock;

  // extra_ca_file: a PEM bundle trusted besides the system store (empty: none).
  envelope_transport(const report_dsn& dsn, std::string extra_ca_file);
  ~envelope_transport();
  envelope_transport(const envelope_transport&) = delete;
  envelope_transport& operator=(const envelope_transport&) = delete;

  // Posts one envelope and waits for the answer. give_up_at is asked again
  // whenever the request wakes up; once it has passed, the request is dropped
  // and the post fails.
  status post(const std::string& envelope, const std::function<clock::time_point()>& give_up_at);

  // Wakes a post in progress so that it asks give_up_at again (any thread).
  void interrupt();

 private:
  std::string m_url;
  std::string m_auth_header;
  std::string m_extra_ca_file;
  void* m_multi;
};

}  // namespace report
