// The stop and removal steps against a scripted engine: a stop of a container
// that was not running (the engine's 304) counts as stopped, any other refusal
// fails with the engine's text and status, and stop-then-remove answers the
// removal whatever the stop answered; the quit removes by force.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "docker/engine/container_requests.hpp"
#include "docker/engine/stop_and_remove.hpp"
#include "docker_test_env.hpp"
#include "scripted_engine.hpp"

namespace {

namespace net = boost::asio;
using docker_test::engine_script;
using docker_test::scripted_engine;

// An engine that answers every stop with `answer`, and every other request
// but a ping with 404 {"message":"not scripted"}.
engine_script stops_answered(std::string answer) {
  engine_script script;
  script.stall_on = "/stop";
  script.stall_answer = std::move(answer);
  return script;
}

docker_test::docker_app app_of(const scripted_engine& engine) {
  return docker_test::docker_app(
      DockerManager::make(docker::engine_settings{.host = engine.host(), .api_version = "1.47"}));
}

const std::string boom_answer =
    "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\n"
    "Content-Length: 18\r\n\r\n{\"message\":\"boom\"}";

TEST(StopAndRemove, AStopOfAContainerThatWasNotRunningSucceeds) {
  scripted_engine engine(stops_answered("HTTP/1.1 304 Not Modified\r\nContent-Length: 0\r\n\r\n"));
  auto d = app_of(engine);
  const std::string id = "mervane-1";
  auto stopped = docker_test::await_on_pool<status>(
      d.t, [&] { return docker::stop_container(*d.manager().docker(), id); });
  EXPECT_TRUE(stopped.ok()) << stopped.error();
}

TEST(StopAndRemove, ARefusedStopFailsWithTheEnginesTextAndStatus) {
  scripted_engine engine(stops_answered(boom_answer));
  auto d = app_of(engine);
  const std::string id = "mervane-1";
  auto stopped = docker_test::await_on_pool<status>(
      d.t, [&] { return docker::stop_container(*d.manager().docker(), id); });
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error(), "Docker responded with status code 500: boom");
  auto code = docker_test::await_on_pool<unsigned>(d.t, [&]() -> net::awaitable<unsigned> {
    const docker::engine_request stop = container_requests::stop_container(id);
    auto answer = co_await d.manager().docker()->call(stop);
    co_return answer.http_status();
  });
  EXPECT_EQ(code, 500u);
}

TEST(StopAndRemove, NoAnswerHasNoStatus) {
  docker_test::docker_app d(DockerManager::make(
      docker::engine_settings{.host = "unix:///nonexistent/engine.sock", .api_version = "1.47"}));
  auto answer = docker_test::await_on_pool<std::pair<bool, unsigned>>(
      d.t, [&]() -> net::awaitable<std::pair<bool, unsigned>> {
        const docker::engine_request stop = container_requests::stop_container("mervane-1");
        auto stopped = co_await d.manager().docker()->call(stop);
        co_return std::pair{stopped.ok(), stopped.http_status()};
      });
  EXPECT_FALSE(answer.first);
  EXPECT_EQ(answer.second, 0u);
}

TEST(StopAndRemove, TheRemovalIsAnsweredWhateverTheStopAnswered) {
  scripted_engine engine(stops_answered(boom_answer));
  auto d = app_of(engine);
  const std::string id = "mervane-1";
  auto gone = docker_test::await_on_pool<status>(d.t, [&] {
    return docker::stop_and_remove(*d.manager().docker(), id, std::chrono::seconds(8));
  });
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error(), "Docker responded with status code 404: not scripted");
  EXPECT_EQ(engine.request_lines(),
            (std::vector<std::string>{"POST /v1.47/containers/mervane-1/stop?t=8 HTTP/1.1",
                                      "DELETE /v1.47/containers/mervane-1 HTTP/1.1"}));
}

// The quit stops a job's container and then removes it. The run may start
// the container between the two (it was created, not yet started, when the
// stop came): the removal is forced, so it does not outlive the quit running.
TEST(StopAndRemove, TheQuitRemovesTheJobsContainerByForce) {
  scripted_engine engine({.hold_attach_open = true, .removal_ends_attach = true});
  auto d = app_of(engine);
  std::promise<result<std::string>> ran;
  auto run = ran.get_future();
  boost::asio::co_spawn(
      d.t.app.workers(),
      [&]() -> net::awaitable<void> {
        const std::optional<std::vector<std::string>> no_env;
        const std::string image = "scripted:1", name = "mervane-quit";
        ran.set_value(co_await d.manager().run_container(d.t.app, image, name, no_env, true));
      },
      boost::asio::detached);
  const auto started = [&] {
    for (const auto& line : engine.request_lines())
      if (line.find("/start ") != std::string::npos) return true;
    return false;
  };
  for (int i = 0; i < 500 && !started(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(started());

  EXPECT_TRUE(d.manager().stop_jobs_at_quit(std::chrono::seconds(10)));
  ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  auto lines = engine.request_lines();
  const auto stop =
      std::find(lines.begin(), lines.end(), "POST /v1.47/containers/fake1/stop?t=8 HTTP/1.1");
  ASSERT_NE(stop, lines.end());
  EXPECT_NE(std::find(stop, lines.end(), "DELETE /v1.47/containers/fake1?force=true HTTP/1.1"),
            lines.end());
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("DELETE "); }),
            1);
}

}  // namespace
