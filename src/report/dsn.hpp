// The report-service address: scheme://public_key@host[:port]/project_id.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

namespace report {

struct report_dsn {
  std::string scheme;  // "http" or "https"
  std::string public_key;
  std::string host;        // a name, an IPv4 address or a bracketed IPv6 address
  std::string port;        // empty: the scheme's default
  std::string project_id;  // decimal digits
};

// Reads an address; a failure reads "invalid report-service address: {cause}".
result<report_dsn> parse_dsn(std::string_view text);

// The address written back in its own form.
std::string dsn_text(const report_dsn& dsn);

// Where envelopes are posted: {scheme}://{host}[:{port}]/api/{project_id}/envelope/.
std::string envelope_url(const report_dsn& dsn);

}  // namespace report
