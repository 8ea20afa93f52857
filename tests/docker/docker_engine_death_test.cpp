// An engine that dies during a run: the run answers promptly. The test uses
// an engine of its own, so the shared test engine lives on.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <future>

#include "docker_test_env.hpp"

namespace {

using namespace std::chrono_literals;
using docker_test::run_shell;
using docker_test::shell_word;

// A folder beside the shared engine's, for this process's own engine.
std::string private_engine_folder() {
  std::string host = std::getenv("DOCKER_HOST");
  std::string folder = host.substr(std::string("unix://").size());
  folder = folder.substr(0, folder.rfind('/'));
  return folder + "-private-" + std::to_string(getpid());
}

std::string fixture(const std::string& action, const std::string& folder) {
  return "sh " + docker_test::scripts_dir() + "/dockerd_fixture.sh " + action + " " +
         shell_word(folder);
}

TEST(DockerEngineDeath, ARunAnswersPromptlyWhenTheEngineDies) {
  const std::string folder = private_engine_folder();
  ASSERT_EQ(run_shell(fixture("start", folder) + " >/dev/null 2>&1").exit_status, 0);
  const std::string host = "unix://" + folder + "/docker.sock";
  setenv("DOCKER_HOST", host.c_str(), 1);
  docker_test::make_job_image("zeva-death-ticking:1",
                              R"(["sh","-c","while true; do echo tick; sleep 0.1; done"])");

  docker::engine_settings settings{.host = host, .api_version = "1.41"};
  docker_test::docker_app d(DockerManager::make(settings));
  auto run = std::async(std::launch::async, [&] {
    return d.call("docker_run_container",
                  {{"image", "zeva-death-ticking:1"}, {"name", "zeva-death-run"}}, 60s);
  });
  // Kill the engine once the job's output flows.
  for (int i = 0; i < 200; ++i) {
    auto lines = docker_test::pushed_lines(*d.t.main_window);
    if (std::count(lines.begin(), lines.end(), "tick") >= 3) break;
    std::this_thread::sleep_for(50ms);
  }
  pid_t engine = 0;
  std::ifstream(folder + "/launcher.pid") >> engine;
  ASSERT_GT(engine, 0);
  kill(engine, SIGKILL);
  auto killed = std::chrono::steady_clock::now();

  ASSERT_EQ(run.wait_for(20s), std::future_status::ready);
  auto answer = run.get();
  auto took = std::chrono::steady_clock::now() - killed;
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload, "No output found, did Docker run successfully?");
  EXPECT_LT(took, 5s);
  auto ping = d.call("docker_ping");
  EXPECT_FALSE(ping.ok);
  EXPECT_TRUE(ping.payload.starts_with("Docker is not running: ")) << ping.payload;

  // The engine comes back, takes over its containerd and stops the job; the
  // same client then reaches it without any action of ours.
  EXPECT_EQ(run_shell(fixture("resume", folder) + " >/dev/null 2>&1").exit_status, 0);
  EXPECT_TRUE(d.call("docker_ping").ok);
  EXPECT_EQ(run_shell(fixture("stop", folder) + " >/dev/null 2>&1").exit_status, 0);
}

}  // namespace
