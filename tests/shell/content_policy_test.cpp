#include <gtest/gtest.h>

#include "config/content_policy.hpp"
#include "shell/core/inline_styles.hpp"

namespace {

using config::content_security_policy;
using config::policy_hosts;
using config::web_origin_of;

struct origin_case {
  const char* address;
  const char* origin;  // empty: left out
};

TEST(web_origin, keeps_scheme_host_and_port_and_drops_the_rest) {
  const origin_case cases[] = {
      {"https://api.example.com", "https://api.example.com"},
      {"https://api.example.com/v1/x?y#z", "https://api.example.com"},
      {"HTTPS://API.Example.COM/", "https://api.example.com"},
      {"http://127.0.0.1:8080/api", "http://127.0.0.1:8080"},
      {"wss://socket.example.com:8443/socket.io", "wss://socket.example.com:8443"},
      {"ws://localhost:3000", "ws://localhost:3000"},
      {"https://key@report.example.com:9000/42", "https://report.example.com:9000"},
      {"http://[::1]:5000/", "http://[::1]:5000"},
      {"", ""},
      {"api.example.com", ""},
      {"ftp://files.example.com", ""},
      {"javascript://x", ""},
      {"https://", ""},
      {"https://:443", ""},
      {"https://host:port", ""},
      {"https://host:99999", ""},
      {"https://host:", ""},
      {"https://a b.com", ""},
      {"https://evil.com; script-src *", ""},
      {"https://evil.com'", ""},
      {"https://-bad.com", ""},
      {"https://[zz::1]", ""},
  };
  for (const auto& c : cases) {
    auto origin = web_origin_of(c.address);
    if (*c.origin == '\0') {
      EXPECT_FALSE(origin) << c.address;
    } else {
      ASSERT_TRUE(origin) << c.address;
      EXPECT_EQ(config::origin_text(*origin), c.origin) << c.address;
    }
  }
}

// The directive of the policy that begins with `name`.
std::string directive(const std::string& policy, const std::string& name) {
  const auto at = policy.find(name + " ");
  if (at == std::string::npos) return "";
  return policy.substr(at, policy.find(';', at) - at);
}

struct policy_case {
  policy_hosts hosts;
  const char* connect;
  const char* images;
};

TEST(content_policy, connections_only_to_the_configured_hosts_in_both_forms) {
  const policy_case cases[] = {
      {{"https://api.example.com", "https://login.example.com", "https://jobs.example.com:8443/x",
        "", ""},
       "connect-src 'self' https://api.example.com wss://api.example.com https://login.example.com "
       "wss://login.example.com https://jobs.example.com:8443 wss://jobs.example.com:8443",
       "img-src 'self' data: blob: https://api.example.com https://login.example.com "
       "https://jobs.example.com:8443 "
       "https:"},
      {{"http://127.0.0.1:4000", "ws://127.0.0.1:4001", "http://127.0.0.1:4000/jobs", "", ""},
       "connect-src 'self' http://127.0.0.1:4000 ws://127.0.0.1:4000 http://127.0.0.1:4001 "
       "ws://127.0.0.1:4001",
       "img-src 'self' data: blob: http://127.0.0.1:4000 http://127.0.0.1:4001 https:"},
      {{"https://api.example.com", "not an address", "", "https://pk@reports.example.com/7",
        "https://tags.example.com/gtag/js?id=G-1"},
       "connect-src 'self' https://api.example.com wss://api.example.com "
       "https://reports.example.com",
       "img-src 'self' data: blob: https://api.example.com https:"},
      {{"", "", "", "", ""}, "connect-src 'self'", "img-src 'self' data: blob: https:"},
      {{"https://x.com; script-src *", "", "", "wss://reports.example.com/1", ""},
       "connect-src 'self'",
       "img-src 'self' data: blob: https:"},
  };
  for (const auto& c : cases) {
    const auto policy = content_security_policy(c.hosts);
    EXPECT_EQ(directive(policy, "connect-src"), c.connect) << policy;
    EXPECT_EQ(directive(policy, "img-src"), c.images) << policy;
  }
}

TEST(content_policy, the_fixed_directives) {
  const std::string hashes[] = {"'sha256-abc='"};
  const auto policy = content_security_policy({"https://api.example.com", "", "", "", ""}, hashes);
  EXPECT_EQ(
      policy,
      "default-src 'self'; script-src 'self'; style-src 'self' 'sha256-abc='; font-src 'self'; "
      "img-src 'self' data: blob: https://api.example.com https:; media-src 'self' blob:; "
      "connect-src 'self' https://api.example.com wss://api.example.com; object-src 'none'; "
      "base-uri 'none'; frame-ancestors 'none'");
}

TEST(content_policy, the_page_runs_code_from_its_own_origin_only_whatever_the_analytics_setting) {
  for (const char* address :
       {"", "https://tags.example.com/gtag/js?id=G-1", "http://127.0.0.1:4000/gtag/js"}) {
    const auto policy = content_security_policy({"https://api.example.com", "", "", "", address});
    EXPECT_EQ(directive(policy, "script-src"), "script-src 'self'") << address;
    EXPECT_EQ(policy.find("tags.example.com"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("gtag"), std::string::npos) << policy;
  }
}

// The analytics frame: the tag script's own address and its origin, and
// nothing else; a malformed setting adds nothing.
TEST(content_policy, the_analytics_frame_runs_its_own_script_and_the_tag_only) {
  struct frame_case {
    const char* address;
    const char* scripts;
    const char* collector;  // connect-src and img-src sources
  };
  const frame_case cases[] = {
      {"", "app://localhost", "'none'"},
      {"https://tags.example.com/gtag/js?id=G-1",
       "app://localhost https://tags.example.com/gtag/js", "https://tags.example.com"},
      {"http://127.0.0.1:4000/gtag/js", "app://localhost http://127.0.0.1:4000/gtag/js",
       "http://127.0.0.1:4000"},
      {"https://tags.example.com", "app://localhost https://tags.example.com",
       "https://tags.example.com"},
      {"https://tags.example.com/a b;script-src *", "app://localhost", "'none'"},
      {"https://tags.example.com/x'unsafe-inline'", "app://localhost", "'none'"},
      {"wss://tags.example.com/gtag/js", "app://localhost", "'none'"},
      {"javascript:alert(1)", "app://localhost", "'none'"},
  };
  for (const auto& c : cases) {
    const auto policy = config::analytics_frame_policy(
        {"https://api.example.com", "", "", "https://k@r.example.com/1", c.address},
        "app://localhost");
    EXPECT_EQ(policy, std::string("default-src 'none'; script-src ") + c.scripts +
                          "; connect-src " + c.collector + "; img-src " + c.collector +
                          "; base-uri 'none'; form-action 'none'; frame-ancestors app://localhost")
        << c.address;
  }
}

TEST(inline_styles, hashes_the_text_of_each_style_element) {
  // printf 'html { background: #0f0f11; }' | openssl dgst -sha256 -binary | base64
  const auto hashes = shell::inline_style_hashes(
      "<head><STYLE>html { background: #0f0f11; }</style><styles>x</styles>"
      "<style media=\"all\"></style><link rel=stylesheet href=/a.css></head>");
  ASSERT_EQ(hashes.size(), 2u);
  EXPECT_EQ(hashes[0], "'sha256-PtJwDDHHPVMpKMN+PEfbUVpPI3qzkv/nG5B+59UZUWU='");
  EXPECT_EQ(hashes[1], "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_TRUE(shell::inline_style_hashes("<p>no styles</p><style>unclosed").empty());
}

}  // namespace
