// The Content-Security-Policy of the page's documents: styles, fonts and code
// only from the page's own origin, connections only to the configured
// services; and that of the sandboxed frame the analytics tag runs in.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/env_config.hpp"

namespace config {

struct web_origin {
  std::string scheme;  // "http", "https", "ws" or "wss", lower-case
  std::string host;    // lower-case name, IPv4 address or bracketed IPv6 address
  std::string port;    // decimal digits as written; empty: the scheme's default
};

// The origin of an absolute http, https, ws or wss address (user
// information, path, query and fragment dropped); nothing for anything else,
// so a malformed setting can never widen the policy or break its syntax.
std::optional<web_origin> web_origin_of(std::string_view address);

// "scheme://host[:port]"
std::string origin_text(const web_origin& origin);

// Where the page may connect besides its own origin.
struct policy_hosts {
  std::string_view api_base;          // ZEVA_AI_BASE_URL
  std::string_view app_socket;        // APP_SOCKET_URL
  std::string_view job_log_socket;    // JOB_LOG_SOCKET_URL
  std::string_view report_dsn;        // REPORT_DSN (empty: reports off)
  std::string_view analytics_script;  // ANALYTICS_SCRIPT_URL (empty: analytics off; its frame only)
};

policy_hosts policy_hosts_of(const EnvConfig& env, std::string_view report_dsn,
                             std::string_view analytics_script);

// The policy text. The three service addresses count in both their http(s)
// and ws(s) forms; the report host as written. Code runs from the page's own
// origin only. Settings that
// are not absolute web addresses are left out. `style_hashes` are
// "'sha256-...'" sources of the document's own inline style elements.
std::string content_security_policy(const policy_hosts& hosts,
                                    std::span<const std::string> style_hashes = {});

// The asset path of the frame document the analytics tag runs in.
inline constexpr std::string_view analytics_frame_document = "/reports/analytics-frame.html";

// That frame's policy: its own scripts from the page's origin
// ("app://localhost") and the tag script's address, connections and images
// only to the tag's origin, framed only by the page; nothing else.
std::string analytics_frame_policy(const policy_hosts& hosts, std::string_view page_origin);

}  // namespace config
