// The API version the client names when none is set: agreed with the engine
// by one unversioned ping, kept, and asked again after a connection failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "docker_test_env.hpp"
#include "scripted_engine.hpp"

namespace {

using docker_test::engine_script;
using docker_test::scripted_engine;

struct version_case {
  std::string engine_says;  // the API-Version header, empty for none
  std::string path_prefix;  // what the client names afterwards
};

TEST(EngineVersion, TheLowerOfTheEnginesAndOursIsNamedAfterOnePing) {
  const version_case cases[] = {
      {"1.41", "/v1.41/"}, {"1.43", "/v1.43/"}, {"1.47", "/v1.47/"},    {"1.50", "/v1.47/"},
      {"2.0", "/v1.47/"},  {"", "/v1.24/"},     {"garbage", "/v1.24/"},
  };
  for (const auto& c : cases) {
    scripted_engine engine(engine_script{.api_version = c.engine_says});
    docker_test::docker_app d(DockerManager::make(docker::engine_settings{.host = engine.host()}));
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

TEST(EngineVersion, ASetVersionIsNamedAsItIs) {
  scripted_engine engine(engine_script{.api_version = "1.43"});
  docker_test::docker_app d(
      DockerManager::make(docker::engine_settings{.host = engine.host(), .api_version = "1.99"}));
  EXPECT_TRUE(d.call("docker_ping").ok);
  EXPECT_EQ(engine.request_lines(), (std::vector<std::string>{"GET /v1.99/_ping HTTP/1.1"}));
}

TEST(EngineVersion, AConnectionFailureAsksAgain) {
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
  auto gone = d.call("docker_ping");
  ASSERT_FALSE(gone.ok);
  EXPECT_EQ(gone.payload.rfind("Docker is not running: Cannot connect to the Docker engine at ", 0),
            0u)
      << gone.payload;
  std::filesystem::create_directories(std::filesystem::path(socket_path).parent_path());
  scripted_engine next(engine_script{.api_version = "1.45"}, socket_path);
  ASSERT_TRUE(d.call("docker_ping").ok);
  EXPECT_EQ(next.request_lines(),
            (std::vector<std::string>{"GET /_ping HTTP/1.1", "GET /v1.45/_ping HTTP/1.1"}));
  std::filesystem::remove_all(std::filesystem::path(socket_path).parent_path());
}

}  // namespace
