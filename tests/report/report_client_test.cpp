#include "report/report_client.hpp"

#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <thread>

#include "local_collector.hpp"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

std::string dsn_for(int port) {
  return "http://collectorkey@127.0.0.1:" + std::to_string(port) + "/42";
}

// The event of an envelope: its third line.
nlohmann::json event_of(const received_request& request) {
  const auto first = request.body.find('\n');
  const auto second = request.body.find('\n', first + 1);
  return nlohmann::json::parse(request.body.substr(second + 1));
}

TEST(ReportClient, SendsACapturedFatalError) {
  local_collector collector;
  auto client = report::start_client(dsn_for(collector.port()), "zeva-ai@0.2.2");
  ASSERT_TRUE(client) << client.error();
  ASSERT_TRUE(client->enabled());
  client->capture_fatal("Failed to connect to Docker: no pipe");

  auto request = collector.take(5s);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->target, "/api/42/envelope/");
  EXPECT_EQ(request->headers["content-type"], "application/x-sentry-envelope");
  const std::string auth = request->headers["x-sentry-auth"];
  EXPECT_NE(auth.find("sentry_key=collectorkey"), std::string::npos) << auth;
  EXPECT_NE(auth.find("sentry_client=zeva-report/1.0"), std::string::npos) << auth;
  const auto event = event_of(*request);
  EXPECT_EQ(event["release"], "zeva-ai@0.2.2");
  EXPECT_EQ(event["level"], "fatal");
  EXPECT_EQ(event["message"]["formatted"], "Failed to connect to Docker: no pipe");
  client->close();
}

TEST(ReportClient, CloseSendsEveryQueuedReportFromAnyThread) {
  local_collector collector;
  auto client = report::start_client(dsn_for(collector.port()), "zeva-ai@0.2.2");
  ASSERT_TRUE(client);
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2; ++i) client->capture_fatal("fault " + std::to_string(t * 2 + i));
    });
  }
  for (auto& thread : threads) thread.join();
  auto closing = std::async(std::launch::async, [&] { client->close(10s); });

  std::set<std::string> messages;
  for (int i = 0; i < 6; ++i) {
    auto request = collector.take(5s);
    ASSERT_TRUE(request) << i;
    messages.insert(event_of(*request)["message"]["formatted"].get<std::string>());
  }
  EXPECT_EQ(closing.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(messages, (std::set<std::string>{"fault 0", "fault 1", "fault 2", "fault 3", "fault 4",
                                             "fault 5"}));
  client->capture_fatal("after close");
  EXPECT_FALSE(collector.take(300ms));
}

std::string https_dsn_for(int port) {
  return "https://collectorkey@127.0.0.1:" + std::to_string(port) + "/42";
}

TEST(ReportClient, TrustsTheExtraCaFileOverHttps) {
  test_certificates certificates;
  local_collector collector(certificates.server_certificate, certificates.server_key);
  setenv("EXTRA_CA_FILE", certificates.ca_file.c_str(), 1);
  auto client = report::start_client(https_dsn_for(collector.port()), "zeva-ai@0.2.2");
  unsetenv("EXTRA_CA_FILE");
  ASSERT_TRUE(client);
  client->capture_fatal("over tls");
  auto request = collector.take(5s);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->target, "/api/42/envelope/");
  EXPECT_EQ(event_of(*request)["message"]["formatted"], "over tls");
  client->close();
}

TEST(ReportClient, RefusesAnUntrustedCertificate) {
  test_certificates certificates;
  local_collector collector(certificates.server_certificate, certificates.server_key);
  auto client = report::start_client(https_dsn_for(collector.port()), "zeva-ai@0.2.2");
  ASSERT_TRUE(client);
  testing::internal::CaptureStderr();
  client->capture_fatal("must not arrive");
  EXPECT_FALSE(collector.take(3s));
  client->close();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("crash report not sent: SSL"),
            std::string::npos);
}

TEST(ReportClient, CloseKeepsItsTimeoutWhenTheCollectorNeverAnswers) {
  local_collector silent;  // accepts connections into its backlog, never answers
  auto client = report::start_client(dsn_for(silent.port()), "zeva-ai@0.2.2");
  ASSERT_TRUE(client);
  client->capture_fatal("one");
  client->capture_fatal("two");
  std::this_thread::sleep_for(100ms);
  const auto started = clock_type::now();
  client->close(300ms);
  const auto took = clock_type::now() - started;
  EXPECT_LT(took, 1500ms);
}

TEST(ReportClient, CloseReturnsWhenNothingListens) {
  auto client = report::start_client(dsn_for(closed_port()), "zeva-ai@0.2.2");
  ASSERT_TRUE(client);
  client->capture_fatal("lost");
  const auto started = clock_type::now();
  client->close(2s);
  EXPECT_LT(clock_type::now() - started, 1500ms);
}

TEST(ReportClient, AnInvalidAddressIsAStartFailure) {
  auto client = report::start_client("https://reports.example.invalid/42", "zeva-ai@0.2.2");
  ASSERT_FALSE(client);
  EXPECT_EQ(client.error(), "invalid report-service address: missing public key");
}

TEST(ReportClient, NoAddressTurnsReportingOffAndSaysSoOnce) {
  testing::internal::CaptureStderr();
  auto first = report::start_client("", "zeva-ai@0.2.2");
  auto second = report::start_client("", "zeva-ai@0.2.2");
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_FALSE(first->enabled());
  first->capture_fatal("dropped");
  first->close();
  const std::string line =
      "crash reporting is off: no report-service address is set (REPORT_DSN)\n";
  EXPECT_EQ(said, line);
}

[[noreturn]] void fail_without_handler() {
  std::thread([] { throw std::runtime_error("disk on fire"); }).join();
  std::abort();
}

TEST(ReportClientDeathTest, AnUncaughtExceptionIsReportedBeforeTheAbort) {
  GTEST_FLAG_SET(death_test_style, "fast");
  local_collector collector;
  const std::string dsn = dsn_for(collector.port());
  EXPECT_DEATH(
      {
        auto client = report::start_client(dsn, "zeva-ai@0.2.2");
        if (client) fail_without_handler();
      },
      "disk on fire");
  // The dead child's request waits in the collector's backlog.
  auto request = collector.take(2s);
  ASSERT_TRUE(request);
  EXPECT_EQ(event_of(*request)["message"]["formatted"], "uncaught exception: disk on fire");
}

}  // namespace
