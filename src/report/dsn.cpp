#include "report/dsn.hpp"

#include <algorithm>
#include <charconv>

namespace report {
namespace {

failure invalid(std::string cause) {
  return fail("invalid report-service address: " + std::move(cause));
}

bool all_of_set(std::string_view text, std::string_view allowed_punctuation) {
  return std::all_of(text.begin(), text.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           allowed_punctuation.find(c) != std::string_view::npos;
  });
}

bool is_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_port(std::string_view text) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return is_digits(text) && error == std::errc() && end == text.data() + text.size() &&
         value >= 1 && value <= 65535;
}

}  // namespace

result<report_dsn> parse_dsn(std::string_view text) {
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return invalid("missing scheme");
  report_dsn dsn;
  dsn.scheme = std::string(text.substr(0, scheme_end));
  if (dsn.scheme != "http" && dsn.scheme != "https") {
    return invalid("unsupported scheme `" + dsn.scheme + "`");
  }
  std::string_view rest = text.substr(scheme_end + 3);

  const auto path_start = rest.find('/');
  std::string_view authority = rest.substr(0, path_start);
  const auto at = authority.rfind('@');
  if (at == std::string_view::npos || at == 0) return invalid("missing public key");
  dsn.public_key = std::string(authority.substr(0, at));
  if (!all_of_set(dsn.public_key, "-_")) return invalid("invalid public key");

  std::string_view host_port = authority.substr(at + 1);
  std::string_view port;
  if (host_port.starts_with('[')) {
    const auto close = host_port.find(']');
    if (close == std::string_view::npos || close == 1 ||
        !all_of_set(host_port.substr(1, close - 1), ":.")) {
      return invalid("invalid host");
    }
    dsn.host = std::string(host_port.substr(0, close + 1));
    std::string_view after = host_port.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return invalid("invalid host");
    if (!after.empty()) port = after.substr(1);
    if (!after.empty() && port.empty()) return invalid("invalid port");
  } else {
    const auto colon = host_port.find(':');
    dsn.host = std::string(host_port.substr(0, colon));
    if (colon != std::string_view::npos) {
      port = host_port.substr(colon + 1);
      if (port.empty()) return invalid("invalid port");
    }
    if (dsn.host.empty()) return invalid("missing host");
    if (!all_of_set(dsn.host, ".-")) return invalid("invalid host");
  }
  if (!port.empty() && !is_port(port)) return invalid("invalid port `" + std::string(port) + "`");
  dsn.port = std::string(port);

  if (path_start == std::string_view::npos || path_start + 1 == rest.size()) {
    return invalid("missing project id");
  }
  dsn.project_id = std::string(rest.substr(path_start + 1));
  if (!is_digits(dsn.project_id)) return invalid("invalid project id `" + dsn.project_id + "`");
  return dsn;
}

namespace {

std::string host_and_port(const report_dsn& dsn) {
  return dsn.port.empty() ? dsn.host : dsn.host + ":" + dsn.port;
}

}  // namespace

std::string dsn_text(const report_dsn& dsn) {
  return dsn.scheme + "://" + dsn.public_key + "@" + host_and_port(dsn) + "/" + dsn.project_id;
}

std::string envelope_url(const report_dsn& dsn) {
  return dsn.scheme + "://" + host_and_port(dsn) + "/api/" + dsn.project_id + "/envelope/";
}

}  // namespace report
