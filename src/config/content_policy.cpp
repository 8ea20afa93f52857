#include "config/content_policy.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace config {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool valid_name(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '-')
    return false;
  return std::all_of(host.begin(), host.end(),
                     [](char c) { return is_alnum(c) || c == '.' || c == '-'; });
}

bool valid_ipv6(std::string_view host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  auto inner = host.substr(1, host.size() - 2);
  return std::all_of(inner.begin(), inner.end(), [](char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
  });
}

bool valid_port(std::string_view port) {
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), is_digit))
    return false;
  return std::stoul(std::string(port)) <= 65535;
}

// The http(s) and ws(s) forms of one origin.
std::vector<std::string> both_forms(web_origin origin) {
  const bool secure = origin.scheme == "https" || origin.scheme == "wss";
  std::vector<std::string> forms;
  origin.scheme = secure ? "https" : "http";
  forms.push_back(origin_text(origin));
  origin.scheme = secure ? "wss" : "ws";
  forms.push_back(origin_text(origin));
  return forms;
}

// The analytics tag script as a source of code: its http(s) origin and path
// (the query does not count in a policy); nothing when the path holds a
// character that could change the policy's meaning.
std::optional<std::string> script_source_of(std::string_view address) {
  auto origin = web_origin_of(address);
  if (!origin || (origin->scheme != "http" && origin->scheme != "https")) return std::nullopt;
  auto rest = address.substr(address.find("://") + 3);
  const auto path_start = rest.find('/');
  std::string_view path =
      path_start == std::string_view::npos ? std::string_view{} : rest.substr(path_start);
  path = path.substr(0, path.find_first_of("?#"));
  const bool safe = std::all_of(path.begin(), path.end(), [](char c) {
    return is_alnum(c) || c == '/' || c == '.' || c == '_' || c == '~' || c == '-';
  });
  if (!safe) return std::nullopt;
  return origin_text(*origin) + std::string(path);
}

void add_unique(std::vector<std::string>& sources, std::string source) {
  if (std::find(sources.begin(), sources.end(), source) == sources.end())
    sources.push_back(std::move(source));
}

std::string directive(std::string_view name, const std::vector<std::string>& sources) {
  std::string text(name);
  for (const auto& s : sources) text += " " + s;
  return text;
}

std::string join_directives(std::span<const std::string> parts) {
  std::string text;
  for (const auto& p : parts) text += (text.empty() ? "" : "; ") + p;
  return text;
}

}  // namespace

std::optional<web_origin> web_origin_of(std::string_view address) {
  const auto separator = address.find("://");
  if (separator == std::string_view::npos) return std::nullopt;
  web_origin origin;
  origin.scheme = lower(address.substr(0, separator));
  if (origin.scheme != "http" && origin.scheme != "https" && origin.scheme != "ws" &&
      origin.scheme != "wss") {
    return std::nullopt;
  }
  auto authority = address.substr(separator + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  std::string_view host = authority;
  std::string_view port;
  const auto close = authority.rfind(']');
  const auto colon = authority.rfind(':');
  if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (!valid_port(port)) return std::nullopt;
  }
  if (!valid_name(host) && !valid_ipv6(host)) return std::nullopt;
  origin.host = lower(host);
  origin.port = std::string(port);
  return origin;
}

std::string origin_text(const web_origin& origin) {
  return origin.scheme + "://" + origin.host + (origin.port.empty() ? "" : ":" + origin.port);
}

policy_hosts policy_hosts_of(const EnvConfig& env, std::string_view report_dsn,
                             std::string_view analytics_script) {
  return {env.ZEVA_AI_BASE_URL, env.APP_SOCKET_URL, env.JOB_LOG_SOCKET_URL, report_dsn,
          analytics_script};
}

std::string content_security_policy(const policy_hosts& hosts,
                                    std::span<const std::string> style_hashes) {
  std::vector<std::string> services;  // the configured hosts in both forms
  for (auto address : {hosts.api_base, hosts.app_socket, hosts.job_log_socket}) {
    if (auto origin = web_origin_of(address)) {
      for (auto& form : both_forms(*origin)) add_unique(services, std::move(form));
    }
  }
  std::vector<std::string> collectors;
  if (auto origin = web_origin_of(hosts.report_dsn); origin && origin->scheme.starts_with("http")) {
    add_unique(collectors, origin_text(*origin));
  }

  std::vector<std::string> connect = {"'self'"};
  for (const auto& s : services) add_unique(connect, s);
  for (const auto& s : collectors) add_unique(connect, s);
  std::vector<std::string> images = {"'self'", "data:", "blob:"};
  for (const auto& s : services) {
    if (s.starts_with("http")) add_unique(images, s);
  }
  images.push_back("https:");
  std::vector<std::string> styles = {"'self'"};
  for (const auto& h : style_hashes) add_unique(styles, h);

  const std::string parts[] = {
      "default-src 'self'",
      "script-src 'self'",  // the analytics tag runs only in its own frame
      directive("style-src", styles),
      "font-src 'self'",
      directive("img-src", images),
      "media-src 'self' blob:",
      directive("connect-src", connect),
      "object-src 'none'",
      "base-uri 'none'",
      "frame-ancestors 'none'",
  };
  return join_directives(parts);
}

std::string analytics_frame_policy(const policy_hosts& hosts, std::string_view page_origin) {
  // The frame's origin is opaque, so 'self' would match nothing there.
  std::vector<std::string> scripts = {std::string(page_origin)};
  std::vector<std::string> collector;
  if (auto tag = script_source_of(hosts.analytics_script)) {
    add_unique(scripts, std::move(*tag));
    collector.push_back(origin_text(*web_origin_of(hosts.analytics_script)));
  }
  const std::string parts[] = {
      "default-src 'none'",
      directive("script-src", scripts),
      directive("connect-src", collector.empty() ? std::vector<std::string>{"'none'"} : collector),
      directive("img-src", collector.empty() ? std::vector<std::string>{"'none'"} : collector),
      "base-uri 'none'",
      "form-action 'none'",
      "frame-ancestors " + std::string(page_origin),
  };
  return join_directives(parts);
}

}  // namespace config
