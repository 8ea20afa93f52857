/*
 * Runs the container removal commands through the router against a real Docker engine, then asks
 * the docker tool what the engine still holds. The containers come from one small image that the
 * whole suite shares. Their names are recorded as they are made, so that teardown clears whatever
 * a test leaves behind. The last test gives the app a socket path that does not exist and so
 * covers connection failures without stopping the engine.
 */
#include <gtest/gtest.h>

#include "docker_test_env.hpp"

namespace {

using docker_test::docker_app;
using docker_test::docker_tool;
using docker_test::pushed_lines;

constexpr const char* idle_image = "zeva-removal-idle:1";

class DockerRemoval : public ::testing::Test {
 protected:
  // Runs once, before the first test. An image the engine already holds under this tag is kept, so
  // a changed command takes effect only under a new tag or after the old image is removed.
  static void SetUpTestSuite() {
    // Stops at once on SIGTERM.
    docker_test::make_job_image(
        idle_image, R"(["sh","-c","trap 'exit 0' TERM; while true; do sleep 0.1; done"])");
  }
  void TearDown() override {
    for (const auto& name : m_names) docker_tool("rm -f " + name);
  }
  // A leftover of the same name is removed first, because the engine refuses a second container
  // with a taken name. The name is recorded before the container is made, so teardown runs even
  // when a later assertion ends the test.
  std::string container(const std::string& name, bool running) {
    docker_tool("rm -f " + name);
    m_names.push_back(name);
    docker_tool((running ? "run -d --name " : "create --name ") + name + " " + idle_image);
    return name;
  }
  bool exists(const std::string& name) {
    // The filter is a pattern, and the engine stores names with a leading slash. Without both
    // anchors, a look for mervane-zeva would also find my-mervane-zeva. The -a flag is needed to
    // see containers that are not running.
    return !docker_tool("ps -aq --filter name=^/" + name + "$").empty();
  }

  docker_app d;

 private:
  std::vector<std::string> m_names;
};

TEST_F(DockerRemoval, RemovesStoppedAndRunningContainers) {
  for (bool running : {false, true}) {
    auto name = container(running ? "zeva-removal-running" : "zeva-removal-stopped", running);
    ASSERT_TRUE(exists(name));
    auto answer = d.call("docker_remove_container", {{"container", name}});
    ASSERT_TRUE(answer.ok) << answer.payload;
    EXPECT_EQ(answer.payload, "null");
    EXPECT_FALSE(exists(name));
  }
  // A removal that succeeds pushes nothing to the page; only the answer tells of it.
  EXPECT_TRUE(pushed_lines(*d.t.main_window).empty());
}

TEST_F(DockerRemoval, AMissingContainerIsPushedAndAnswered) {
  auto answer = d.call("docker_remove_container", {{"container", "zeva-removal-none"}});
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload,
            "Failed to remove container zeva-removal-none: Docker responded with status code 404: "
            "No such container: zeva-removal-none");
  auto lines = pushed_lines(*d.t.main_window);
  ASSERT_EQ(lines.size(), 1u);
  // A failure reaches the page twice with the same text, once as a pushed line and once as the
  // answer.
  EXPECT_EQ(lines[0], answer.payload);
}

TEST_F(DockerRemoval, RemovesOnlyContainersNamedAsJobs) {
  auto job_running = container("mervane-zeva-1", true);
  auto job_stopped = container("mervane-zeva-2", false);
  // The engine's pattern also selects these; they are the user's own.
  auto decoy_inside = container("my-mervane-zeva", false);
  auto decoy_prefix = container("mervanex-zeva", false);
  auto decoy_unrelated = container("zeva-removal-other", false);
  auto answer = d.call("docker_remove_all_mervane_containers");
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(answer.payload, "null");
  EXPECT_FALSE(exists(job_running));
  EXPECT_FALSE(exists(job_stopped));
  EXPECT_TRUE(exists(decoy_inside));
  EXPECT_TRUE(exists(decoy_prefix));
  EXPECT_TRUE(exists(decoy_unrelated));
  // Nothing left to remove: the list is the only request.
  EXPECT_TRUE(d.call("docker_remove_all_mervane_containers").ok);
}

TEST_F(DockerRemoval, AnEngineThatIsDownFailsTheList) {
  docker::engine_settings nowhere{.host = "unix:///nonexistent/zeva.sock", .api_version = "1.41"};
  docker_app down(DockerManager::make(nowhere));
  auto answer = down.call("docker_remove_all_mervane_containers");
  ASSERT_FALSE(answer.ok);
  EXPECT_TRUE(answer.payload.starts_with(
      "Failed to list containers: Cannot connect to the Docker engine at unix:///nonexistent/"))
      << answer.payload;
  answer = down.call("docker_remove_container", {{"container", "mervane-x"}});
  ASSERT_FALSE(answer.ok);
  EXPECT_TRUE(answer.payload.starts_with("Failed to remove container mervane-x: Cannot connect"))
      << answer.payload;
}

}  // namespace
