// Bodies that stop coming after the engine's answer has begun, served by a
// scripted stand-in for the engine's socket: every command fails with its own
// text once no byte came for the body idle limit, and drops the connection;
// a body that keeps coming, however slowly, is read to its end; the attached
// output of a container may be silent for longer, as a job may.
#include <gtest/gtest.h>

#include "docker/image_commands.hpp"
#include "docker_test_env.hpp"
#include "scripted_engine.hpp"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;
using docker_test::engine_script;
using nlohmann::json;

// Short, so each stall costs little; the slow body takes four times this,
// so only a bound on each wait lets it through.
constexpr std::chrono::milliseconds idle{1000};

struct stall_case {
  std::string label;
  std::string command;
  json args;
  engine_script script;
  bool ok;
  std::string answer;  // the failure text, or the answer's payload
};

std::string head(const std::string& type, const std::string& framing) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n" + framing + "\r\n";
}

std::vector<stall_case> stall_cases() {
  const std::string image = "127.0.0.1:1/stalled/model:1";
  const std::string idle_text = "No data from the Docker engine for 1s";
  return {
      {"download stalls inside the archive",
       "docker_download_from_container",
       {{"container", "fake1"}, {"path", "/data/out"}},
       {.stall_on = "/archive",
        .stall_answer =
            head("application/x-tar", "Content-Length: 10240\r\n") + std::string(700, '\0')},
       false,
       "Docker error: " + idle_text},
      {"pull stalls after its first progress line",
       "docker_pull_image",
       {{"image", image}, {"prevImage", nullptr}},
       {.stall_on = "/images/create",
        .stall_answer = head("application/json", "Transfer-Encoding: chunked\r\n") +
                        "1f\r\n{\"status\":\"Pulling from model\"}\r\n"},
       false,
       "Error pulling image " + image + ": " + idle_text},
      {"image list stalls inside its body",
       "docker_get_list_images",
       {},
       {.stall_on = "/images/json",
        .stall_answer = head("application/json", "Content-Length: 100\r\n") + "[{\"Id\""},
       false,
       "Failed to list images: " + idle_text},
      {"error answer stalls inside its message",
       "docker_download_from_container",
       {{"container", "fake1"}, {"path", "/data/out"}},
       {.stall_on = "/archive",
        .stall_answer = "HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\n"
                        "Content-Length: 100\r\n\r\n{\"message\":\"No such"},
       false,
       "Docker error: Docker responded with status code 404: {\"message\":\"No such"},
      {"slow image list that keeps coming is read whole",
       "docker_get_list_images",
       {},
       {.stall_on = "/images/json",
        .stall_answer = head("application/json", "Content-Length: 8\r\n"),
        .drip = "[      ]",
        .drip_pause = idle / 2},
       true,
       "[]"},
  };
}

TEST(EngineStall, EachStalledBodyFailsAtTheIdleLimitAndIsLetGo) {
  for (const auto& c : stall_cases()) {
    SCOPED_TRACE(c.label);
    docker_test::scripted_engine engine(c.script);
    docker::engine_settings settings{.host = engine.host(), .api_version = "1.41"};
    settings.body_idle_timeout = idle;
    docker_test::docker_app d(DockerManager::make(settings));
    for (auto& row : docker_image_commands()) d.router.add(std::move(row));
    auto started = clock_type::now();
    auto answer = d.call(c.command, c.args, 60s);
    auto took = clock_type::now() - started;
    EXPECT_EQ(answer.ok, c.ok) << answer.payload;
    if (c.ok) {
      EXPECT_EQ(answer.payload, c.answer);
      continue;
    }
    EXPECT_EQ(answer.payload, c.answer);
    EXPECT_GE(took, idle);
    EXPECT_LT(took, idle + 20s);
    // The client has let the connection go: nothing waits on it any more.
    auto ends = clock_type::now() + 10s;
    while (engine.stalls_closed_by_client() == 0 && clock_type::now() < ends) {
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(engine.stalls_closed_by_client(), 1);
  }
}

// The attached output is the job's own: a silence longer than the body idle
// limit is no failure, and the line after it is the run's result.
TEST(EngineStall, AJobSilentLongerThanTheIdleLimitStillAnswers) {
  const std::string success = R"({"status":"success","output":"late"})";
  docker_test::scripted_engine engine({.attach_bytes = docker_test::attach_frame("started\n"),
                                       .attach_later = docker_test::attach_frame(success + "\n"),
                                       .attach_delay = 4 * idle});
  docker::engine_settings settings{.host = engine.host(), .api_version = "1.41"};
  settings.body_idle_timeout = idle;
  docker_test::docker_app d(DockerManager::make(settings));
  docker::monitor_limits limits{.status_check = idle / 4, .inactivity = 60s, .deadline = 60s};
  const std::optional<std::vector<std::string>> no_env;
  const std::string image = "scripted:1", name = "scripted-run";
  auto answer = docker_test::await_on_pool<result<std::string>>(
      d.t, [&]() { return d.manager().run_container(d.t.app, image, name, no_env, true, limits); });
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, success);
}

}  // namespace
