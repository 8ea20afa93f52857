// One fatal report and the envelope that carries it to the report service.
#pragma once

#include <string>

#include "report/dsn.hpp"

namespace report {

struct fatal_event {
  std::string event_id;   // 32 lower-case hexadecimal digits
  std::string timestamp;  // RFC 3339, UTC, milliseconds
  std::string message;
};

// A new event for the message, stamped with the current time.
fatal_event make_fatal_event(std::string message);

// The envelope: its header line (event_id, dsn, sent_at), the item header and
// the event JSON, each ending in a newline.
std::string envelope_body(const report_dsn& dsn, const std::string& release,
                          const fatal_event& event);

// The value of the X-Sentry-Auth header: protocol version, client name and
// version, and the public key.
std::string auth_header_value(const report_dsn& dsn);

}  // namespace report
