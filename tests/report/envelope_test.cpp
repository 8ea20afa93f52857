#include "report/envelope.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

namespace {

TEST(ReportEnvelope, HeaderItemAndEvent) {
  auto dsn = report::parse_dsn("https://pubkey@reports.example.invalid/42");
  ASSERT_TRUE(dsn);
  const auto event = report::make_fatal_event("Failed to connect to Docker: \"quoted\"\nnext");
  const std::string body = report::envelope_body(*dsn, "zeva-ai@0.2.2", event);

  ASSERT_TRUE(body.ends_with("\n"));
  std::istringstream lines(body);
  std::string header_line, item_line, payload_line, extra;
  std::getline(lines, header_line);
  std::getline(lines, item_line);
  std::getline(lines, payload_line);
  EXPECT_FALSE(std::getline(lines, extra));

  const std::regex id("[0-9a-f]{32}");
  const std::regex time(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
  const auto header = nlohmann::json::parse(header_line);
  EXPECT_TRUE(std::regex_match(header["event_id"].get<std::string>(), id));
  EXPECT_EQ(header["dsn"], "https://pubkey@reports.example.invalid/42");
  EXPECT_TRUE(std::regex_match(header["sent_at"].get<std::string>(), time));

  const auto item = nlohmann::json::parse(item_line);
  EXPECT_EQ(item["type"], "event");
  EXPECT_EQ(item["length"], payload_line.size());

  const auto payload = nlohmann::json::parse(payload_line);
  EXPECT_EQ(payload["event_id"], header["event_id"]);
  EXPECT_TRUE(std::regex_match(payload["timestamp"].get<std::string>(), time));
  EXPECT_EQ(payload["level"], "fatal");
  EXPECT_EQ(payload["platform"], "native");
  EXPECT_EQ(payload["release"], "zeva-ai@0.2.2");
  EXPECT_EQ(payload["message"]["formatted"], event.message);
  EXPECT_EQ(payload["exception"]["values"][0]["value"], event.message);
}

TEST(ReportEnvelope, EventIdsDiffer) {
  EXPECT_NE(report::make_fatal_event("a").event_id, report::make_fatal_event("a").event_id);
}

TEST(ReportEnvelope, AuthHeaderCarriesKeyAndClient) {
  auto dsn = report::parse_dsn("https://pubkey@reports.example.invalid/42");
  ASSERT_TRUE(dsn);
  EXPECT_EQ(report::auth_header_value(*dsn),
            "Sentry sentry_version=7, sentry_client=zeva-report/1.0, sentry_key=pubkey");
}

}  // namespace
