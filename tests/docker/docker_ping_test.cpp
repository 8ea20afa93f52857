/*
 * Sends docker_ping through the command router and checks both the answer's ok flag and its exact
 * text. The cases use a working engine, a socket path that does not exist, an API version the
 * engine refuses, a listener that stays silent, and many callers at once. Failures share the head
 * "Docker is not running: ", followed by the cause. Except for the shared-engine cases, each test
 * hands its own settings to DockerManager::make.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <vector>

#include "docker_test_env.hpp"

namespace {

using docker_test::docker_app;

TEST(DockerPing, AnswersTheEnginesTextAsAJsonString) {
  docker_app d;
  auto answer = d.call("docker_ping");
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(answer.payload, "\"OK\"");
}

TEST(DockerPing, PreparingTheClientDoesNotReachTheEngine) {
  // Making the manager succeeds even though the socket path does not exist; the missing file shows
  // up only when the ping connects.
  docker::engine_settings nowhere{.host = "unix:///nonexistent/zeva/docker.sock",
                                  .api_version = "1.41"};
  auto manager = DockerManager::make(nowhere);
  ASSERT_TRUE(manager.ok());
  docker_app d(std::move(manager));
  auto answer = d.call("docker_ping");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload,
            "Docker is not running: Cannot connect to the Docker engine at "
            "unix:///nonexistent/zeva/docker.sock: No such file or directory");
}

TEST(DockerPing, AnEngineErrorStatusCarriesTheEnginesMessage) {
  auto settings = docker::engine_settings_from_environment();
  // The expected text names 1.41 as the maximum, so this test depends on the version of the engine
  // it runs against.
  settings.api_version = "1.99";
  docker_app d(DockerManager::make(settings));
  auto answer = d.call("docker_ping");
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload,
            "Docker is not running: Docker responded with status code 400: client version 1.99 "
            "is too new. Maximum supported API version is 1.41");
}

TEST(DockerPing, AnEngineThatNeverAnswersTimesOut) {
  auto folder =
      std::filesystem::temp_directory_path() / ("zeva-silent-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::string path = (folder / "engine.sock").string();
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Nothing calls accept: the kernel queues the connection by itself, so connecting succeeds and
  // only the wait for a reply can run out.
  ASSERT_EQ(listen(listener, 4), 0);

  docker::engine_settings silent{.host = "unix://" + path,
                                 .api_version = "1.41",
                                 .request_timeout = std::chrono::milliseconds(300)};
  docker_app d(DockerManager::make(silent));
  auto started = std::chrono::steady_clock::now();
  auto answer = d.call("docker_ping");
  auto took = std::chrono::steady_clock::now() - started;
  // Cleaned up before the checks on the answer, because a failing ASSERT returns from the test at
  // once.
  close(listener);
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload, "Docker is not running: Timeout error");
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(DockerPing, ManyPingsAtOnceAreEachAnswered) {
  docker_app d;
  std::vector<std::future<test_support::answer>> answers;
  for (int i = 0; i < 24; ++i) {
    // Each call gets its own thread, and all share one app. The futures are declared after it, so
    // they are destroyed first and wait for their threads.
    answers.push_back(std::async(std::launch::async, [&d] { return d.call("docker_ping"); }));
  }
  for (auto& answer : answers) {
    auto got = answer.get();
    EXPECT_TRUE(got.ok) << got.payload;
    EXPECT_EQ(got.payload, "\"OK\"");
  }
}

}  // namespace
