// The API version the client names when none is set: agreed with the engine
// by one unversioned ping, kept, and asked again after a connection failure,
// after an answer that named none, and after the engine refused it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <optional>

#include "docker_test_env.hpp"
#include "scripted_engine.hpp"

namespace {

using docker_test::engine_script;
using docker_test::ping_answer;
using docker_test::scripted_engine;

// One version as the engine announces it, with the path the client should use from then on.
struct version_case {
  std::string engine_says;  // the API-Version header, empty for none
  std::string path_prefix;  // what the client names afterwards
};

TEST(EngineVersion, TheLowerOfTheEnginesAndOursIsNamedAfterOnePing) {
  // Versions compare as numbers, part by part: 1.50 and 2.0 are above the client's 1.47 and come
  // down to it, while 1.41 is kept. A missing or unreadable version falls back to 1.24.
  const version_case cases[] = {
      {"1.41", "/v1.41/"}, {"1.43", "/v1.43/"}, {"1.47", "/v1.47/"},    {"1.50", "/v1.47/"},
      {"2.0", "/v1.47/"},  {"", "/v1.24/"},     {"garbage", "/v1.24/"},
  };
  for (const auto& c : cases) {
    scripted_engine engine(engine_script{.api_version = c.engine_says});
    docker_test::docker_app d(DockerManager::make(docker::engine_settings{.host = engine.host()}));
    // Two commands make three requests: the first agrees the version with an unversioned ping and
    // then sends its own, and the second reuses what was agreed.
    for (int i = 0; i < 2; ++i) {
      auto answer = d.call("docker_ping");
      ASSERT_TRUE(answer.ok) << c.engine_says << ": " << answer.payload;
      EXPECT_EQ(answer.payload, "\"OK\"");
    }
    EXPECT_EQ(
        engine.request_lines(),
        (std::vector<std::string>{"GET /_ping HTTP/1.1", "GET " + c.path_prefix + "_ping HTTP/1.1",
                                  "GET " + c.path_prefix + "_ping HTTP/1.1"}))
        << c.engine_says;
  }
}

// A proxy in front of an engine, or Docker Desktop while its engine starts.
const ping_answer starting{"500 Internal Server Error", "",
                           R"({"message":"the Docker engine is starting"})"};
// An engine of today: it speaks 1.52 and refuses anything below 1.44.
const ping_answer modern{"200 OK", "1.52"};
// The client's 1.47 lies above this minimum and 1.41 below it, which decides which requests the
// engine refuses.
constexpr const char* modern_minimum = "1.44";

// A script for the engine, with what the client's pings return and the requests they cause. There
// are more requests than answers, since agreeing a version takes a request of its own.
struct agreement_case {
  const char* what;
  engine_script script;
  // What each of the pings in turn answers: the JSON string, or the text of
  // its failure.
  std::vector<std::string> answers;
  std::vector<std::string> request_lines;
};

TEST(EngineVersion, OnlyAnAnswerThatNamesOneOrASuccessfulPingAgreesAVersion) {
  // The refusal reaches the caller as the ping's failure; the client forgets the version but does
  // not repeat the request within the same call.
  const std::string refused =
      "Docker is not running: Docker responded with status code 400: client version 1.41 is too "
      "old. Minimum supported API version is 1.44, please upgrade your client to a newer version";
  // In the first case ping one spends its only request on the 500 that names no version. Ping two
  // asks again, gets 1.52, settles on 1.47 and sends its own request; ping three sends just that
  // one, which makes four requests.
  const agreement_case cases[] = {
      {"a first ping answered 500 without the header, then a modern engine",
       {.api_version = "1.52",
        .unversioned_pings = {starting, modern},
        .minimum_api_version = modern_minimum},
       {"Docker is not running: Docker responded with status code 500: the Docker engine is "
        "starting",
        "\"OK\"", "\"OK\""},
       {"GET /_ping HTTP/1.1", "GET /_ping HTTP/1.1", "GET /v1.47/_ping HTTP/1.1",
        "GET /v1.47/_ping HTTP/1.1"}},
      {"an error answer that names a version agrees it",
       {.unversioned_pings = {{"500 Internal Server Error", "1.52", R"({"message":"busy"})"}}},
       {"\"OK\"", "\"OK\""},
       {"GET /_ping HTTP/1.1", "GET /v1.47/_ping HTTP/1.1", "GET /v1.47/_ping HTTP/1.1"}},
      {"an engine updated in place refuses the version agreed before; the next ping asks again",
       {.api_version = "1.52",
        .unversioned_pings = {{"200 OK", "1.41"}, modern},
        .minimum_api_version = modern_minimum},
       {refused, "\"OK\"", "\"OK\""},
       {"GET /_ping HTTP/1.1", "GET /v1.41/_ping HTTP/1.1", "GET /_ping HTTP/1.1",
        "GET /v1.47/_ping HTTP/1.1", "GET /v1.47/_ping HTTP/1.1"}},
      {"an engine that refuses every version it names is asked before each request",
       {.api_version = "1.41", .minimum_api_version = modern_minimum},
       {refused, refused},
       {"GET /_ping HTTP/1.1", "GET /v1.41/_ping HTTP/1.1", "GET /_ping HTTP/1.1",
        "GET /v1.41/_ping HTTP/1.1"}},
      {"a successful ping without the header: an engine older than it, spoken to in 1.24",
       {.unversioned_pings = {{"200 OK", ""}}, .minimum_api_version = "1.12"},
       {"\"OK\"", "\"OK\""},
       {"GET /_ping HTTP/1.1", "GET /v1.24/_ping HTTP/1.1", "GET /v1.24/_ping HTTP/1.1"}},
  };
  for (const auto& c : cases) {
    // A new engine and a new client for each case, so no agreed version carries over.
    scripted_engine engine(c.script);
    docker_test::docker_app d(DockerManager::make(docker::engine_settings{.host = engine.host()}));
    std::vector<std::string> answers;
    for (std::size_t i = 0; i < c.answers.size(); ++i)
      answers.push_back(d.call("docker_ping").payload);
    EXPECT_EQ(answers, c.answers) << c.what;
    EXPECT_EQ(engine.request_lines(), c.request_lines) << c.what;
  }
}

// Twelve callers start with no version agreed. One of them meets the failing answer, and that
// failure must not be handed to the others waiting for a version.
TEST(EngineVersion, PingsAtOnceAgreeOnceTheEngineNamesAVersion) {
  scripted_engine engine(engine_script{.api_version = "1.52",
                                       .unversioned_pings = {starting, modern},
                                       .minimum_api_version = modern_minimum});
  docker_test::docker_app d(DockerManager::make(docker::engine_settings{.host = engine.host()}));
  std::vector<std::future<test_support::answer>> pings;
  for (int i = 0; i < 12; ++i) {
    // The async policy gives each ping its own thread; a deferred one would run only at get(), one
    // after another, and nothing would overlap.
    pings.push_back(std::async(std::launch::async, [&d] { return d.call("docker_ping"); }));
  }
  // The one that met the starting engine fails; the others agree.
  int failed = 0;
  for (auto& ping : pings) {
    // get() waits for the ping to finish, so after this loop no request is under way and the count
    // taken below is stable.
    auto answer = ping.get();
    if (answer.ok) {
      EXPECT_EQ(answer.payload, "\"OK\"");
    } else {
      ++failed;
      EXPECT_EQ(answer.payload,
                "Docker is not running: Docker responded with status code 500: the Docker engine "
                "is starting");
    }
  }
  EXPECT_EQ(failed, 1);
  // Exactly one more request shows that the agreed version was kept, since asking again would add
  // a second.
  const auto before = engine.request_lines().size();
  EXPECT_TRUE(d.call("docker_ping").ok);
  const auto lines = engine.request_lines();
  ASSERT_EQ(lines.size(), before + 1);
  EXPECT_EQ(lines.back(), "GET /v1.47/_ping HTTP/1.1");
  // The 500 answer without a version must not have been taken for an old engine, even for a
  // moment.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "GET /v1.24/_ping HTTP/1.1"), 0);
}

TEST(EngineVersion, ASetVersionIsNamedAsItIs) {
  // The engine's 1.43 and the client's own 1.47 are both below the set 1.99, yet it is sent
  // unchanged and no unversioned ping comes first.
  scripted_engine engine(engine_script{.api_version = "1.43"});
  docker_test::docker_app d(
      DockerManager::make(docker::engine_settings{.host = engine.host(), .api_version = "1.99"}));
  EXPECT_TRUE(d.call("docker_ping").ok);
  EXPECT_EQ(engine.request_lines(), (std::vector<std::string>{"GET /v1.99/_ping HTTP/1.1"}));
}

TEST(EngineVersion, AConnectionFailureAsksAgain) {
  // Held in an optional so that the engine can be destroyed halfway while the client and its
  // agreed version live on.
  auto engine = std::make_optional<scripted_engine>(engine_script{.api_version = "1.41"});
  const std::string host = engine->host();
  const auto socket_path = host.substr(std::string("unix://").size());
  docker_test::docker_app d(DockerManager::make(docker::engine_settings{.host = host}));
  ASSERT_TRUE(d.call("docker_ping").ok);
  EXPECT_EQ(engine->request_lines(),
            (std::vector<std::string>{"GET /_ping HTTP/1.1", "GET /v1.41/_ping HTTP/1.1"}));
  // The engine goes away; another one, speaking another version, comes back
  // at the same address.
  engine.reset();
  // This ping still has 1.41 agreed; its failure to connect is what makes the client drop it.
  auto gone = d.call("docker_ping");
  ASSERT_FALSE(gone.ok);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the text and leaves the address and the system's reason open.
  EXPECT_EQ(gone.payload.rfind("Docker is not running: Cannot connect to the Docker engine at ", 0),
            0u)
      << gone.payload;
  // The folder may have gone with the first engine; the call does nothing when it is still there.
  std::filesystem::create_directories(std::filesystem::path(socket_path).parent_path());
  scripted_engine next(engine_script{.api_version = "1.45"}, socket_path);
  ASSERT_TRUE(d.call("docker_ping").ok);
  // The new engine sees an unversioned ping first and then its own 1.45; a client that had kept
  // 1.41 would have sent a single request.
  EXPECT_EQ(next.request_lines(),
            (std::vector<std::string>{"GET /_ping HTTP/1.1", "GET /v1.45/_ping HTTP/1.1"}));
  std::filesystem::remove_all(std::filesystem::path(socket_path).parent_path());
}

}  // namespace
