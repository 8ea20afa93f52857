// Sign-in and sign-out through the command table against the local HTTPS
// stand-in of the account API (account_server.py, started by a CTest
// fixture), whose certificate is signed by a test CA made for the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "api/account_client.hpp"
#include "config/env_config.hpp"
#include "lib/command_table.hpp"
#include "security/sign_data.hpp"
#include "test_app.hpp"
#include "test_env.hpp"

namespace {

// The folder where the fixture keeps the server's CA and ports.
std::string server_dir() { return test_support::required_env("ACCOUNT_SERVER_DIR"); }
constexpr const char* password = "pa55-w0rd-n3ver-shown";
constexpr const char* client_identifier = "0123456789abcdef01";
const std::string tokens_answer =
    R"({"accessToken":"access-token-1","refreshToken":"refresh-token-1"})";

std::string login_body() {
  return std::string(R"({"email":"member@example.invalid","password":")") + password +
         R"(","x": 1})";
}

// The settings of the client under test, set before anything reads them.
class client_settings : public testing::Environment {
 public:
  void SetUp() override {
    setenv("SIGNING_KEY_ACCOUNT_PRODUCTION", ACCOUNT_TEST_KEY, 1);
    setenv("CLIENT_IDENTIFIER", client_identifier, 1);
    setenv("EXTRA_CA_FILE", (server_dir() + "/ca.pem").c_str(), 1);
    // Loopback traffic only, never through a proxy of the machine.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      unsetenv(name);
  }
};
const auto* const settings = testing::AddGlobalTestEnvironment(new client_settings);

int port(const std::string& name) {
  std::ifstream file(server_dir() + "/ports.json");
  if (!file) return 0;
  return nlohmann::json::parse(file, nullptr, false).value(name, 0);
}

std::string base(const std::string& listener, const std::string& kase, const std::string& tag) {
  return "https://127.0.0.1:" + std::to_string(port(listener)) + "/" + kase + "/" + tag;
}

// A port on 127.0.0.1 where nothing listens.
int closed_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// One call through the command table of an application whose account API
// lies at `base_url`.
test_support::answer call(const std::string& base_url, const std::string& command,
                          nlohmann::json args = nlohmann::json::object()) {
  test_support::test_app t;
  auto config = *EnvConfig::make("PRODUCTION");
  config.ACCOUNT_BASE_URL = base_url;
  config.ACCOUNT_SERVICE_NAME = "TEST-SERVICE";
  t.app.state().manage(std::make_shared<EnvConfig>(config));
  shell::command_router router;
  install_command_table(router);
  return t.call(router, command, std::move(args), std::chrono::seconds(30));
}

test_support::answer login(const std::string& base_url) {
  return call(base_url, "login_with_account", {{"jsonData", login_body()}});
}

// What the server received under `tag`, as its report answers it.
nlohmann::json received(const std::string& tag) {
  auto report = login(base("trusted", "report", tag));
  EXPECT_FALSE(report.ok);
  return nlohmann::json::parse(report.payload, nullptr, false);
}

std::vector<std::pair<std::string, std::string>> headers_of(const nlohmann::json& record) {
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& h : record.at("headers")) headers.emplace_back(h.at(0), h.at(1));
  return headers;
}

class AccountClient : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(port("trusted"), 0) << "the account test server is not running (" << server_dir()
                                  << ")";
  }
};

TEST_F(AccountClient, SignInSendsTheSignedBodyWithTheHeadersInOrder) {
  auto answer = login(base("trusted", "ok", "sign-in-headers"));
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(answer.payload, tokens_answer);

  const auto record = received("sign-in-headers");
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record["method"], "POST");
  EXPECT_EQ(record["path"], "/ok/sign-in-headers/v2/api/account/login");
  EXPECT_EQ(record["body"], login_body());
  EXPECT_EQ(record["signature_valid"], true);

  const std::string signature = *generate_signature("PRODUCTION", "ACCOUNT", login_body());
  const std::vector<std::pair<std::string, std::string>> ours = {
      {"Signal", signature},         {"servicename", "Service TEST-SERVICE"},
      {"appPlatform", "windows"},    {"appVersion", "1.0.0"},
      {"appBuildNumber", "1"},       {"Content-Type", "application/json"},
      {"appVersionNumber", "1.0.0"}, {"zeva-ai-network", client_identifier},
  };
  std::vector<std::pair<std::string, std::string>> sent;
  for (const auto& [name, value] : headers_of(record)) {
    if (name == "Host" || name == "Accept" || name == "Content-Length") continue;
    sent.emplace_back(name, value);
  }
  EXPECT_EQ(sent, ours);
  EXPECT_EQ(signature.size(), 44u);
}

TEST_F(AccountClient, SignInSendsAnyTextUnchanged) {
  for (const char* body : {"not JSON {", "", "{\"a\": \"\xc3\xa9\"}"}) {
    auto answer =
        call(base("trusted", "ok", "any-text"), "login_with_account", {{"jsonData", body}});
    EXPECT_TRUE(answer.ok) << answer.payload;
    const auto record = received("any-text");
    EXPECT_EQ(record["body"], body);
    EXPECT_EQ(record["signature_valid"], true);
  }
}

TEST_F(AccountClient, SignInAnswersByTheReply) {
  struct row {
    const char* kase;
    bool ok;
    std::string payload;
  };
  const row rows[] = {
      {"ok", true, tokens_answer},
      {"ok-201", true, tokens_answer},
      {"spaced", true, R"({"accessToken":"a","refreshToken":"b"})"},
      {"data-null", false, "Response is missing data field"},
      {"data-missing", false, "Response is missing data field"},
      {"refused", false, "Wrong password"},
      {"refused-empty", false, ""},
      {"refused-null", false, "Unknown error"},
      {"refused-none", false, "Unknown error"},
      {"http-400", false, "Bad request"},
      {"http-400-silent", false, "Unknown error"},
      {"http-199-status", false, "Unknown error"},
      {"cp1252", false, "caf\xc3\xa9 \xe2\x82\xac"},
      {"latin1", false, "na\xc3\xafve"},
      {"unknown-charset", false, "caf\xc3\xa9"},
      {"bad-utf8", false, "a\xef\xbf\xbd\x62"},
  };
  for (const auto& r : rows) {
    auto answer = login(base("trusted", r.kase, "answers"));
    EXPECT_EQ(answer.ok, r.ok) << r.kase << ": " << answer.payload;
    EXPECT_EQ(answer.payload, r.payload) << r.kase;
  }
}

TEST_F(AccountClient, SignInRejectsRepliesThatAreNoEnvelope) {
  struct row {
    const char* kase;
    std::string description;
  };
  const row rows[] = {
      {"html-502",
       "parse error at line 1, column 1: syntax error while parsing value - invalid literal"},
      {"trailing",
       "parse error at line 1, column 68: syntax error while parsing value - invalid literal"},
      {"status-text", "invalid type: string, expected an integer from 0 to 65535 at `status`"},
      {"status-missing", "missing field `status`"},
      {"no-refresh", "missing field `refreshToken` at `data`"},
      {"empty",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end "
       "of input; expected '[', '{', or a literal"},
  };
  for (const auto& r : rows) {
    auto answer = login(base("trusted", r.kase, "envelopes"));
    EXPECT_FALSE(answer.ok) << r.kase;
    EXPECT_EQ(answer.payload, "Failed to parse response JSON: " + r.description) << r.kase;
  }
}

TEST_F(AccountClient, TransferFailuresNameTheStepAndTheAddress) {
  const std::string refused = "https://127.0.0.1:" + std::to_string(closed_port()) + "/x";
  struct row {
    std::string base_url;
    std::string command;
    std::string text;
  };
  const std::string cut = base("trusted", "close-mid-body", "cut");
  const std::string silent = base("trusted", "close-before-head", "silent");
  const row rows[] = {
      {refused, "login_with_account",
       "Failed to send request: Couldn't connect to server for url (" + refused +
           "/v2/api/account/login)"},
      {refused, "logout_account",
       "Failed to send request: Couldn't connect to server for url (" + refused +
           "/v2/api/account/logout)"},
      {silent, "login_with_account",
       "Failed to send request: Server returned nothing (no headers, no data) for url (" + silent +
           "/v2/api/account/login)"},
      {silent, "logout_account",
       "Failed to send request: Server returned nothing (no headers, no data) for url (" + silent +
           "/v2/api/account/logout)"},
      {cut, "login_with_account",
       "Failed to read response: Transferred a partial file for url (" + cut +
           "/v2/api/account/login)"},
  };
  for (const auto& r : rows) {
    auto answer = call(r.base_url, r.command, {{"jsonData", login_body()}});
    EXPECT_FALSE(answer.ok) << r.command << " " << r.base_url;
    EXPECT_EQ(answer.payload.rfind(r.text, 0), 0u) << answer.payload;
    EXPECT_NE(answer.payload.find("for url ("), std::string::npos) << answer.payload;
  }
}

TEST_F(AccountClient, UntrustedServersAreRefused) {
  const std::string untrusted = base("untrusted", "ok", "untrusted");
  const std::string wrong_name = base("wrong_name", "ok", "wrong-name");
  for (const auto& base_url : {untrusted, wrong_name}) {
    for (const char* command : {"login_with_account", "logout_account"}) {
      auto answer = call(base_url, command, {{"jsonData", login_body()}});
      EXPECT_FALSE(answer.ok) << base_url;
      EXPECT_EQ(answer.payload.rfind("Failed to send request: SSL peer certificate", 0), 0u)
          << answer.payload;
    }
  }
  // The test CA is trusted only through EXTRA_CA_FILE, not by the system's store.
  const std::string extra_ca = std::getenv("EXTRA_CA_FILE");
  setenv("EXTRA_CA_FILE", "", 1);
  auto alone = login(base("trusted", "ok", "system-store"));
  setenv("EXTRA_CA_FILE", extra_ca.c_str(), 1);
  EXPECT_FALSE(alone.ok);
  EXPECT_EQ(alone.payload.rfind("Failed to send request: SSL peer certificate", 0), 0u)
      << alone.payload;

  // A CA file that cannot be read fails the request; it never turns checking off.
  setenv("EXTRA_CA_FILE", "/nonexistent/ca.pem", 1);
  auto unreadable = login(base("trusted", "ok", "bad-ca-file"));
  setenv("EXTRA_CA_FILE", extra_ca.c_str(), 1);
  EXPECT_FALSE(unreadable.ok);
  EXPECT_EQ(unreadable.payload.rfind("Failed to send request: Problem with the SSL CA cert", 0), 0u)
      << unreadable.payload;

  // None of these reached the server.
  for (const char* tag : {"untrusted", "wrong-name", "system-store", "bad-ca-file"}) {
    EXPECT_TRUE(received(tag).is_null()) << tag;
  }
}

TEST_F(AccountClient, PlainHttpIsNeverUsed) {
  const std::string plain = "http://127.0.0.1:" + std::to_string(port("trusted")) + "/ok/plain";
  auto answer = login(plain);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload, "Failed to send request: Unsupported protocol for url (" + plain +
                                "/v2/api/account/login)");
}

TEST_F(AccountClient, SignOutAnswersNullOnceAnyReplyArrives) {
  for (const char* kase : {"ok", "http-500", "close-mid-body"}) {
    auto answer = call(base("trusted", kase, std::string("sign-out-") + kase), "logout_account");
    EXPECT_TRUE(answer.ok) << kase << ": " << answer.payload;
    EXPECT_EQ(answer.payload, "null") << kase;
  }
  const auto record = received("sign-out-ok");
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record["method"], "GET");
  EXPECT_EQ(record["path"], "/ok/sign-out-ok/v2/api/account/logout");
  EXPECT_EQ(record["body"], "");
  const std::vector<std::pair<std::string, std::string>> ours = {
      {"servicename", "Service TEST-SERVICE"},
      {"appPlatform", "windows"},
      {"appVersion", "1.0.0"},
      {"appBuildNumber", "1"},
  };
  std::vector<std::pair<std::string, std::string>> sent;
  for (const auto& [name, value] : headers_of(record)) {
    if (name == "Host" || name == "Accept") continue;
    sent.emplace_back(name, value);
  }
  EXPECT_EQ(sent, ours);
}

TEST_F(AccountClient, PasswordAndTokensAreNeverWrittenOut) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::vector<std::string> answers;
  for (const char* kase : {"ok", "close-mid-body", "truncated-json", "refused", "html-502"}) {
    answers.push_back(login(base("trusted", kase, "secrets")).payload);
  }
  answers.push_back(call(base("trusted", "ok", "secrets"), "logout_account").payload);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  for (const char* secret :
       {password, "access-token-1", "refresh-token-1", "tok-cut-secret", "tok-trunc-secret"}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    EXPECT_EQ(err.find(secret), std::string::npos) << secret;
    // Only the successful sign-in answers its tokens.
    for (std::size_t i = 1; i < answers.size(); ++i) {
      EXPECT_EQ(answers[i].find(secret), std::string::npos) << answers[i];
    }
  }
  EXPECT_EQ(answers[0], tokens_answer);
}

TEST_F(AccountClient, CallsRunAtOnceEachWithItsOwnClient) {
  test_support::test_app t;
  auto config = *EnvConfig::make("PRODUCTION");
  config.ACCOUNT_BASE_URL = base("trusted", "ok", "together");
  t.app.state().manage(std::make_shared<EnvConfig>(config));
  shell::command_router router;
  install_command_table(router);
  std::vector<std::future<test_support::answer>> calls;
  for (int i = 0; i < 12; ++i) {
    calls.push_back(std::async(std::launch::async, [&, i] {
      return i % 3 == 0 ? t.call(router, "logout_account")
                        : t.call(router, "login_with_account", {{"jsonData", login_body()}});
    }));
  }
  for (int i = 0; i < 12; ++i) {
    auto answer = calls[i].get();
    EXPECT_TRUE(answer.ok) << answer.payload;
    EXPECT_EQ(answer.payload, i % 3 == 0 ? "null" : tokens_answer);
  }
}

TEST_F(AccountClient, SilentServersHoldNoWorker) {
  test_support::test_app t;  // 4 workers
  auto config = *EnvConfig::make("PRODUCTION");
  config.ACCOUNT_BASE_URL = base("trusted", "stall", "stalled");
  t.app.state().manage(std::make_shared<EnvConfig>(config));
  shell::command_router router;
  install_command_table(router);
  std::vector<std::future<test_support::answer>> stalled;
  for (int i = 0; i < 6; ++i) {
    stalled.push_back(std::async(std::launch::async, [&] {
      return t.call(router, "login_with_account", {{"jsonData", login_body()}});
    }));
  }
  // Were the transfers run on the workers, all four would be held for 3
  // seconds; a task posted to the pool now still runs at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  boost::asio::steady_timer probe(t.app.workers(), std::chrono::milliseconds(1));
  std::promise<void> ran;
  probe.async_wait([&](const boost::system::error_code&) { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(1)), std::future_status::ready);
  for (auto& call : stalled) {
    EXPECT_NE(call.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  }
  for (auto& call : stalled) EXPECT_EQ(call.get().payload, tokens_answer);
}

// A port on 127.0.0.1 that takes connections but never speaks TLS: the
// listener is never accepted from.
struct mute_listener {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  mute_listener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 8);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~mute_listener() { close(fd); }
};

TEST_F(AccountClient, SilentServersTimeOutWithTheStepAndTheAddress) {
  using namespace std::chrono_literals;
  mute_listener mute;
  const std::string no_tls = "https://127.0.0.1:" + std::to_string(mute.port) + "/x";
  const std::string no_head = base("trusted", "silent-head", "timeouts");
  const std::string no_body = base("trusted", "silent-body", "timeouts");
  // The rows of a silent connection or head cut those steps short; the row of
  // a stalled body leaves them room, so a slow TLS handshake on a busy machine
  // is not taken for the body's stall.
  const api::transfer_limits short_steps{
      .connect = 1s, .head = 1s, .low_speed_bytes = 1, .low_speed_time = 1s};
  const api::transfer_limits short_body{
      .connect = 8s, .head = 8s, .low_speed_bytes = 1, .low_speed_time = 1s};
  struct row {
    std::string base_url;
    bool login;
    api::transfer_limits limits;
    std::string text;
  };
  const row rows[] = {
      {no_tls, true, short_steps,
       "Failed to send request: Timeout was reached for url (" + no_tls + "/v2/api/account/login)"},
      {no_tls, false, short_steps,
       "Failed to send request: Timeout was reached for url (" + no_tls +
           "/v2/api/account/logout)"},
      {no_head, true, short_steps,
       "Failed to send request: Timeout was reached for url (" + no_head +
           "/v2/api/account/login)"},
      {no_head, false, short_steps,
       "Failed to send request: Timeout was reached for url (" + no_head +
           "/v2/api/account/logout)"},
      {no_body, true, short_body,
       "Failed to read response: Timeout was reached for url (" + no_body +
           "/v2/api/account/login)"},
  };
  for (const auto& r : rows) {
    auto config = *EnvConfig::make("PRODUCTION");
    config.ACCOUNT_BASE_URL = r.base_url;
    std::promise<std::string> done;
    auto future = done.get_future();
    test_support::test_app t;  // last, so its pool ends first
    const auto started = std::chrono::steady_clock::now();
    boost::asio::co_spawn(
        t.app.workers(),
        [&]() -> boost::asio::awaitable<void> {
          if (r.login) {
            const std::string body = login_body();
            auto answer = co_await api::send_login_request(config, body, r.limits);
            done.set_value(answer ? "signed in" : answer.error());
          } else {
            auto answer = co_await api::logout_account(config, r.limits);
            done.set_value(answer ? "signed out" : answer.error());
          }
        },
        boost::asio::detached);
    ASSERT_EQ(future.wait_for(20s), std::future_status::ready) << r.base_url;
    EXPECT_EQ(future.get(), r.text);
    // The client measures the body's speed over the last few seconds; the
    // connection and head steps end at their limits.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s) << r.base_url;
  }
}

}  // namespace
