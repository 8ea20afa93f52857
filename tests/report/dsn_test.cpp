#include "report/dsn.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ReportDsn, ParseTable) {
  struct row {
    const char* text;
    const char* error;  // null: valid
    const char* url;    // envelope address when valid
  };
  const row rows[] = {
      {"https://0123abcd@reports.example.invalid/42", nullptr,
       "https://reports.example.invalid/api/42/envelope/"},
      {"http://key_1-x@127.0.0.1:9000/7", nullptr, "http://127.0.0.1:9000/api/7/envelope/"},
      {"https://k@[::1]:8443/3", nullptr, "https://[::1]:8443/api/3/envelope/"},
      {"https://reports.example.invalid/42", "missing public key", nullptr},
      {"https://@reports.example.invalid/42", "missing public key", nullptr},
      {"https://k@reports.example.invalid", "missing project id", nullptr},
      {"https://k@reports.example.invalid/", "missing project id", nullptr},
      {"https://k@reports.example.invalid/abc", "invalid project id `abc`", nullptr},
      {"https://k@reports.example.invalid/4/2", "invalid project id `4/2`", nullptr},
      {"ftp://k@reports.example.invalid/42", "unsupported scheme `ftp`", nullptr},
      {"HTTPS://k@reports.example.invalid/42", "unsupported scheme `HTTPS`", nullptr},
      {"not an address", "missing scheme", nullptr},
      {"", "missing scheme", nullptr},
      {"://k@h/1", "missing scheme", nullptr},
      {"https://k@/42", "missing host", nullptr},
      {"https://k@:80/42", "missing host", nullptr},
      {"https://k@host:/42", "invalid port", nullptr},
      {"https://k@host:0/42", "invalid port `0`", nullptr},
      {"https://k@host:65536/42", "invalid port `65536`", nullptr},
      {"https://k@host:8x/42", "invalid port `8x`", nullptr},
      {"https://k@ho st/42", "invalid host", nullptr},
      {"https://k@[::1/42", "invalid host", nullptr},
      {"https://pub:secret@host/42", "invalid public key", nullptr},
  };
  for (const auto& r : rows) {
    auto dsn = report::parse_dsn(r.text);
    if (r.error) {
      ASSERT_FALSE(dsn) << r.text;
      EXPECT_EQ(dsn.error(), std::string("invalid report-service address: ") + r.error) << r.text;
    } else {
      ASSERT_TRUE(dsn) << r.text << ": " << dsn.error();
      EXPECT_EQ(report::envelope_url(*dsn), r.url) << r.text;
      EXPECT_EQ(report::dsn_text(*dsn), r.text);
    }
  }
}

TEST(ReportDsn, Parts) {
  auto dsn = report::parse_dsn("http://abc@127.0.0.1:9000/17");
  ASSERT_TRUE(dsn);
  EXPECT_EQ(dsn->scheme, "http");
  EXPECT_EQ(dsn->public_key, "abc");
  EXPECT_EQ(dsn->host, "127.0.0.1");
  EXPECT_EQ(dsn->port, "9000");
  EXPECT_EQ(dsn->project_id, "17");
}

}  // namespace
