// The image commands through the command table against the test engine, a
// real registry on 127.0.0.1 and a registry that serves no blobs.
#include <fstream>

#include <gtest/gtest.h>

#include "docker/image_commands.hpp"
#include "docker_test_env.hpp"
#include "test_env.hpp"

namespace {

using docker_test::docker_tool;
using docker_test::run_shell;
using nlohmann::json;

std::string read_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// host:port of the registry with the test images, and of the broken one.
std::string registry_dir() { return test_support::required_env("ZEVA_IMAGE_REGISTRY_DIR"); }
std::string registry() { return read_line(registry_dir() + "/address"); }
std::string broken_registry() { return read_line(registry_dir() + "/broken_address"); }
std::string ref(const std::string& name) { return registry() + "/" + name; }

// Inspect looks only at what the engine holds and pulls nothing, so asking does not change the
// answer. An image id works as well as a tag.
bool has_image(const std::string& reference) {
  return run_shell("docker image inspect " + docker_test::shell_word(reference) +
                   " >/dev/null 2>&1")
             .exit_status == 0;
}

// For a container that no longer exists nothing is printed, and the tests read that as removed.
std::string container_state(const std::string& name) {
  return docker_tool("inspect -f '{{.State.Status}}' " + name);
}

// The lines pushed to one page callback, each parsed.
std::vector<json> pushed(const test_support::test_app& t, const std::string& callback) {
  // Scripts for other callbacks are skipped, so a test can look at the pull's records and the
  // general log lines separately.
  const std::string head = callback + " && " + callback + "(";
  std::vector<json> lines;
  for (const auto& script : t.main_window->scripts()) {
    if (!script.starts_with(head)) continue;
    lines.push_back(json::parse(script.substr(head.size(), script.size() - head.size() - 1)));
  }
  return lines;
}

// The test engine with the image rows routed; local state of the test
// registry's images and the test containers is cleared before and after.
class Images : public ::testing::Test {
 protected:
  // Clearing beforehand as well covers a run that was cut short and left its containers and images
  // behind.
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }

  static void clear() {
    // Containers go before the images they use. Exit statuses are ignored on purpose: with no
    // match the command gets no ids and fails, which is the usual case.
    run_shell("docker rm -f $(docker ps -aq --filter name=img-test-) >/dev/null 2>&1");
    run_shell("docker rm -f $(docker ps -aq --filter name=mervane-img-test-) >/dev/null 2>&1");
    // Only images named after a registry on the loopback address are removed, so others on the
    // machine stay. With no such image, xargs -r runs nothing.
    run_shell(
        "docker images --format '{{.Repository}}:{{.Tag}}' | grep '^127.0.0.1:' | "
        "xargs -r docker rmi -f >/dev/null 2>&1");
  }

  // Uses the docker program and not the command under test, so a set-up step does not depend on
  // the code it prepares for. A failed assertion leaves only this helper, not the calling test.
  static void pull(const std::string& reference) {
    ASSERT_EQ(run_shell("docker pull -q " + reference + " >/dev/null 2>&1").exit_status, 0)
        << reference;
  }

  // A container of `image` named `name`, left running or exited.
  static void make_container(const std::string& name, const std::string& image, bool running) {
    // The sleep of ten minutes outlasts a test, while "true" exits at once and leaves a stopped
    // container.
    const std::string command = running ? "/bin/busybox sleep 600" : "/bin/busybox true";
    // As the first process of its container, sleep does not end on the stop signal, so a stop
    // lasts until the timeout and then kills it. One second replaces Docker's usual ten.
    ASSERT_EQ(run_shell("docker run -d --stop-timeout 1 --name " + name + " " + image + " " +
                        command + " >/dev/null 2>&1")
                  .exit_status,
              0);
    // The run command returns once the container has started; waiting here makes sure it is in the
    // state "exited" before the test looks.
    if (!running) run_shell("docker wait " + name + " >/dev/null 2>&1");
  }
};

// A call's answer and what the clean-up wrote to standard output meanwhile.
std::pair<test_support::answer, std::string> call_capturing_stdout(docker_test::docker_app& app,
                                                                   const std::string& command,
                                                                   json args) {
  // Capturing takes over the standard output of the whole process until it is fetched, so the
  // command has to finish in between. Text written by its other threads is caught too.
  testing::internal::CaptureStdout();
  auto answer = app.call(command, std::move(args));
  return {answer, testing::internal::GetCapturedStdout()};
}

// Adds the image rows to a test app's router.
void route_images(docker_test::docker_app& app) {
  for (auto& row : docker_image_commands()) app.router.add(std::move(row));
}

TEST_F(Images, ListHasTheEngineRecordsInOrder) {
  pull(ref("models/a:1"));
  docker_test::docker_app app;
  route_images(app);
  auto answer = app.call("docker_get_list_images");
  ASSERT_TRUE(answer.ok) << answer.payload;
  // The ordered type keeps the keys as they stand in the answer; the plain json type would sort
  // them and hide a wrong order.
  auto list = nlohmann::ordered_json::parse(answer.payload);
  const nlohmann::ordered_json* found = nullptr;
  for (const auto& image : list) {
    // The comparison is with the whole tag list, so an image that carries a second tag is not
    // taken. The pointer leads into the list, which must stay unchanged while it is used.
    if (image["RepoTags"] == nlohmann::ordered_json::array({ref("models/a:1")})) found = &image;
  }
  ASSERT_NE(found, nullptr) << answer.payload;
  std::vector<std::string> keys;
  for (const auto& [key, value] : found->items()) keys.push_back(key);
  // This engine sends "VirtualSize" but no "Manifests"; it sends "Labels": null.
  EXPECT_EQ(keys, (std::vector<std::string>{"Id", "ParentId", "RepoTags", "RepoDigests", "Created",
                                            "Size", "SharedSize", "VirtualSize", "Labels",
                                            "Containers"}));
  // The engine's null is turned into an empty object on the way to the page.
  EXPECT_EQ((*found)["Labels"], nlohmann::ordered_json::object());
  EXPECT_EQ(answer.payload.find(' '), std::string::npos) << "compact JSON";
}

TEST_F(Images, InspectRegistryImage) {
  docker_test::docker_app app;
  route_images(app);
  auto known = app.call("docker_inspect_registry_image", {{"image", ref("models/a:2")}});
  ASSERT_TRUE(known.ok) << known.payload;
  auto inspect = nlohmann::ordered_json::parse(known.payload);
  EXPECT_EQ(inspect.begin().key(), "Descriptor");
  EXPECT_TRUE(inspect["Descriptor"]["digest"].get<std::string>().starts_with("sha256:"));
  EXPECT_EQ(inspect["Platforms"][0]["os"], "linux");
  // The registry is asked for the description alone; the engine's own store must not gain the
  // image.
  EXPECT_FALSE(has_image(ref("models/a:2"))) << "inspected, not pulled";

  // One for each way to fail: an unknown tag, an unknown repository, and a port where no registry
  // answers. All three share one prefix, and what follows it is left open.
  for (const std::string& missing :
       {ref("models/a:9"), ref("models/none:1"), std::string("127.0.0.1:1/models/a:1")}) {
    auto answer = app.call("docker_inspect_registry_image", {{"image", missing}});
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.payload.starts_with("Failed to inspect image: ")) << answer.payload;
  }
}

TEST_F(Images, PullPushesEveryItemAsACompactRecord) {
  docker_test::docker_app app;
  route_images(app);
  auto [answer, out] = call_capturing_stdout(
      app, "docker_pull_image", {{"image", ref("models/a:1")}, {"prevImage", nullptr}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  // A command that succeeds without a value answers with JSON null, as text.
  EXPECT_EQ(answer.payload, "null");
  EXPECT_TRUE(has_image(ref("models/a:1")));

  auto records = pushed(app.t, "handleDockerPullingLogs");
  // At least the first line, the digest and the status; the layers' lines
  // come between unless the engine still holds the image's content untagged
  // (then it only tags it again).
  ASSERT_GE(records.size(), 3u) << json(records).dump();
  // The first record's id is the tag, "1" here, and its status names the repository without the
  // registry's address.
  EXPECT_EQ(records.front(), json::parse(R"({"imageName":")" + ref("models/a:1") +
                                         R"(","id":"1","status":"Pulling from models/a"})"));
  EXPECT_EQ(records.back()["status"], "Status: Downloaded newer image for " + ref("models/a:1"));
  // A field the engine did not send is left out of the record instead of being sent as null; the
  // loop below checks that for each script.
  EXPECT_FALSE(records.back().contains("id"));
  const std::string head = "handleDockerPullingLogs && handleDockerPullingLogs(";
  for (const auto& script : app.t.main_window->scripts()) {
    const std::string record = script.substr(head.size(), script.size() - head.size() - 1);
    // Parsing and dumping gives back the same text only if the record had no extra spaces, and the
    // ordered type keeps its keys where they were.
    EXPECT_EQ(nlohmann::ordered_json::parse(record).dump(), record) << "compact, in order";
    EXPECT_EQ(record.find("null"), std::string::npos) << record;
  }
  for (const auto& record : records) {
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["imageName"], ref("models/a:1"));
  }
  // Without a previous image the report begins with the older tags.
  EXPECT_TRUE(out.starts_with("Removing old images of " + ref("models/a:1") + "\n")) << out;
}

// Three images are there beforehand: a:1 is named as the previous one, a:3 is an older tag of the
// pulled repository, and b:1 belongs to another repository. The first two must go and the last
// must stay.
TEST_F(Images, PullRemovesThePreviousImageAndOlderTagsOnly) {
  pull(ref("models/a:1"));
  pull(ref("models/a:3"));
  pull(ref("models/b:1"));
  docker_test::docker_app app;
  route_images(app);
  auto [answer, out] = call_capturing_stdout(
      app, "docker_pull_image", {{"image", ref("models/a:2")}, {"prevImage", ref("models/a:1")}});
  ASSERT_TRUE(answer.ok) << answer.payload;

  EXPECT_TRUE(has_image(ref("models/a:2")));
  EXPECT_FALSE(has_image(ref("models/a:1")));
  EXPECT_FALSE(has_image(ref("models/a:3")));
  // Another repository of the same registry host and port stays.
  EXPECT_TRUE(has_image(ref("models/b:1")));

  const std::string a1 = ref("models/a:1"), a2 = ref("models/a:2"), a3 = ref("models/a:3");
  const std::vector<std::string> in_order = {
      "Removing prev image " + a1 + "\n",
      "Removing image " + a1 + "\n",
      "Removing old images of " + a2 + "\n",
  };
  // Each search starts behind the last match, so the lines must come in this order, though other
  // output may stand between them.
  std::size_t at = 0;
  for (const auto& line : in_order) {
    auto found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in\n" << out;
    at = found + line.size();
  }
  // The list was taken before the previous image went: it comes up again as
  // an older tag, and its second removal fails.
  EXPECT_NE(out.find("All tags start with prefix not equal to image name: [\"" + a1 + "\"]\n"),
            std::string::npos)
      << out;
  // This failure is only reported: the pull was answered as a success above, so a removal that
  // fails does not undo it.
  EXPECT_NE(out.find("Failed to remove image " + a1 + ": "), std::string::npos) << out;
  EXPECT_NE(out.find("All tags start with prefix not equal to image name: [\"" + a3 + "\"]\n"),
            std::string::npos)
      << out;
  // The other repository is not even mentioned, so it was passed over and not tried and refused.
  EXPECT_EQ(out.find(ref("models/b:1")), std::string::npos) << out;
}

TEST_F(Images, CleanupLeavesRunningJobsAndForeignContainers) {
  pull(ref("models/a:2"));
  // Both tags now name one image. Removing a:1 as an older tag takes only the tag away, and the
  // image lives on as a:2.
  ASSERT_EQ(run_shell("docker tag " + ref("models/a:2") + " " + ref("models/a:1")).exit_status, 0);
  // The three containers differ in name prefix and state. Only the one that has the "mervane-"
  // prefix and has stopped may be removed; a running job stays, and so does a stopped container
  // without the prefix.
  make_container("mervane-img-test-running", ref("models/a:1"), true);
  make_container("mervane-img-test-done", ref("models/a:1"), false);
  make_container("img-test-user-box", ref("models/a:1"), false);
  docker_test::docker_app app;
  route_images(app);
  auto [answer, out] =
      call_capturing_stdout(app, "docker_pull_image", {{"image", ref("models/a:2")}});
  ASSERT_TRUE(answer.ok) << answer.payload;

  EXPECT_NE(out.find("All tags start with prefix not equal to image name: [\"" + ref("models/a:1") +
                     "\"]"),
            std::string::npos)
      << out;
  EXPECT_EQ(container_state("mervane-img-test-running"), "running");
  EXPECT_EQ(container_state("img-test-user-box"), "exited");
  EXPECT_EQ(container_state("mervane-img-test-done"), "") << "a stopped job container goes";
  EXPECT_FALSE(has_image(ref("models/a:1")));
  EXPECT_TRUE(has_image(ref("models/a:2")));
}

TEST_F(Images, PreviousImageOfARunningJobKeepsItsContainer) {
  pull(ref("models/a:1"));
  // The id is taken beforehand because the tag will be gone after the pull, and only the id can
  // then show that the image is still held.
  const std::string id = docker_tool("image inspect -f '{{.Id}}' " + ref("models/a:1"));
  make_container("mervane-img-test-job", ref("models/a:1"), true);
  docker_test::docker_app app;
  route_images(app);
  auto [answer, out] = call_capturing_stdout(
      app, "docker_pull_image", {{"image", ref("models/a:2")}, {"prevImage", ref("models/a:1")}});
  EXPECT_TRUE(answer.ok) << answer.payload;
  // The forced removal takes the tag; the running job and its image stay.
  EXPECT_EQ(container_state("mervane-img-test-job"), "running");
  EXPECT_TRUE(has_image(id));
  EXPECT_FALSE(has_image(ref("models/a:1")));
  EXPECT_TRUE(has_image(ref("models/a:2")));
  EXPECT_NE(out.find("Removing prev image " + ref("models/a:1") + "\n"), std::string::npos) << out;
}

// The image just pulled is also the one named for removal, so removing the previous image without
// comparing the two would delete the result of the pull.
TEST_F(Images, PullWithItselfAsThePreviousImageKeepsIt) {
  pull(ref("models/a:1"));
  docker_test::docker_app app;
  route_images(app);
  auto [answer, out] = call_capturing_stdout(
      app, "docker_pull_image", {{"image", ref("models/a:1")}, {"prevImage", ref("models/a:1")}});
  EXPECT_TRUE(answer.ok) << answer.payload;
  EXPECT_TRUE(has_image(ref("models/a:1")));
  // The heading is the whole output: no "Removing prev image" line, and no older tag found.
  EXPECT_EQ(out, "Removing old images of " + ref("models/a:1") + "\n");
}

TEST_F(Images, PullThatFailsMidStreamRemovesNothing) {
  pull(ref("models/a:1"));
  docker_test::docker_app app;
  route_images(app);
  // This registry describes the image but has no content for it, so the pull starts, reports
  // progress and fails only then.
  const std::string image = broken_registry() + "/models/x:1";
  auto [answer, out] = call_capturing_stdout(app, "docker_pull_image",
                                             {{"image", image}, {"prevImage", ref("models/a:1")}});
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload, "Error pulling image " + image + ": Docker stream error");
  auto lines = pushed(app.t, "handleDockerPullingLogs");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front()["status"], "Pulling from models/x");
  EXPECT_EQ(lines.back(), json(answer.payload)) << "the failure reaches the page as a string";
  // The last entry is the failure and is checked above. The entries before it are progress
  // records, and none of them may pass on the engine's raw error.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(lines[i].contains("error"));
  EXPECT_TRUE(has_image(ref("models/a:1")));
  // Clean-up begins only after a complete pull; otherwise a failed update would leave the user
  // with neither the old image nor the new one.
  EXPECT_EQ(out, "");
}

TEST_F(Images, PullRefusedByTheEngine) {
  docker_test::docker_app app;
  route_images(app);
  // An unknown tag, a port where no registry answers and a text that is not a valid reference.
  // Each is answered with the same prefix and the name as it was given.
  for (const std::string& image : {ref("models/a:9"), std::string("127.0.0.1:1/models/a:1"),
                                   std::string("Not A Reference!")}) {
    // Scripts pile up in the window, so they are cleared to make the last line below belong to
    // this round.
    app.t.main_window->clear();
    auto answer = app.call("docker_pull_image", {{"image", image}});
    ASSERT_FALSE(answer.ok) << image;
    EXPECT_TRUE(answer.payload.starts_with("Error pulling image " + image + ": "))
        << answer.payload;
    auto lines = pushed(app.t, "handleDockerPullingLogs");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), json(answer.payload));
  }
}

// A value of the wrong type and a missing key are told apart in the message. Both name the
// argument and the command.
TEST_F(Images, PullArguments) {
  docker_test::docker_app app;
  route_images(app);
  auto wrong = app.call("docker_pull_image", {{"image", 5}});
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.payload,
            "invalid args `image` for command `docker_pull_image`: invalid type: integer `5`, "
            "expected a string");
  auto missing = app.call("docker_remove_image", json::object());
  EXPECT_EQ(missing.payload,
            "invalid args `image` for command `docker_remove_image`: command docker_remove_image "
            "missing required key image");
}

// Removal on request goes further than the clean-up after a pull: containers of the image are
// removed even if they are running and whatever their name.
TEST_F(Images, RemoveStopsAndRemovesItsContainersByIdFirst) {
  pull(ref("models/a:1"));
  make_container("img-test-run", ref("models/a:1"), true);
  make_container("img-test-exited", ref("models/a:1"), false);
  docker_test::docker_app app;
  route_images(app);
  auto answer = app.call("docker_remove_image", {{"image", ref("models/a:1")}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(answer.payload, "null");
  EXPECT_FALSE(has_image(ref("models/a:1")));
  EXPECT_EQ(container_state("img-test-run"), "");
  EXPECT_EQ(container_state("img-test-exited"), "");
  // The whole list is compared, so the containers' removal must not push lines of its own.
  EXPECT_EQ(pushed(app.t, "handleDockerLogs"),
            std::vector<json>{json("Successfully removed image: " + ref("models/a:1"))});
}

TEST_F(Images, RemoveOfAnImageTheEngineDoesNotHold) {
  docker_test::docker_app app;
  route_images(app);
  auto answer = app.call("docker_remove_image", {{"image", ref("models/a:1")}});
  ASSERT_FALSE(answer.ok);
  EXPECT_TRUE(answer.payload.starts_with("Failed to list images: ")) << answer.payload;
  // A failure to find the image is only answered and not pushed to the page, unlike a removal that
  // the engine refuses, which the next test checks.
  EXPECT_TRUE(app.t.main_window->scripts().empty());
}

TEST_F(Images, RemoveThatTheEngineRefuses) {
  pull(ref("models/a:1"));
  // A second repository name on the same image is what makes the engine refuse: removing by id
  // would take both names, and it answers 409, a conflict.
  ASSERT_EQ(run_shell("docker tag " + ref("models/a:1") + " " + ref("models/c:1")).exit_status, 0);
  const std::string id = docker_tool("image inspect -f '{{.Id}}' " + ref("models/a:1"));
  docker_test::docker_app app;
  route_images(app);
  // By id, an image of two repositories is removed only by force.
  auto answer = app.call("docker_remove_image", {{"image", id}});
  ASSERT_FALSE(answer.ok);
  EXPECT_TRUE(answer.payload.starts_with("Failed to remove image " + id +
                                         ": Docker responded with "
                                         "status code 409: "))
      << answer.payload;
  EXPECT_EQ(pushed(app.t, "handleDockerLogs"), std::vector<json>{json(answer.payload)});
  // The refused removal leaves the tags in place.
  EXPECT_TRUE(has_image(ref("models/a:1")));
}

TEST_F(Images, ConfigAndStartWithTheEngineRunning) {
  char pattern[] = "/tmp/zeva-home-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // The set-up edits settings under HOME even when the engine answers, so an empty temporary
  // folder keeps it away from the real profile.
  setenv("HOME", pattern, 1);
  docker_test::docker_app app;
  route_images(app);
  auto answer = app.call("docker_config_and_start");
  EXPECT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(answer.payload, "null");
  EXPECT_EQ(pushed(app.t, "handleDockerLogs"),
            (std::vector<json>{json("[Docker] Configuring and starting Docker..."),
                               json("[Docker] Docker is running: true")}));
  run_shell(std::string("rm -rf ") + pattern);
}

TEST_F(Images, ConfigAndStartWithoutAnEngine) {
  char pattern[] = "/tmp/zeva-home-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  setenv("HOME", pattern, 1);
  // Neither form of installation can be found, so the set-up has nothing to start and ends with
  // the advice for that case.
  setenv("DOCKER_DESKTOP_INSTALL_DIR", (std::string(pattern) + "/absent").c_str(), 1);
  setenv("DOCKER_ENGINE_PROGRAM", "", 1);
  // Nothing creates this socket file, so the connection fails at once and counts as no engine.
  docker::engine_settings settings{.host = std::string("unix://") + pattern + "/no.sock",
                                   .api_version = "1.41"};
  // The app gets a manager of its own for that address in place of the test engine's, so the
  // command runs its full path with its real ping.
  docker_test::docker_app app(DockerManager::make(settings));
  route_images(app);
  auto answer = app.call("docker_config_and_start");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload,
            "[Docker] Failed to start Docker: Docker Desktop not found in registry");
  // The failure is both the call's answer and the last line on the page, in the same words.
  EXPECT_EQ(pushed(app.t, "handleDockerLogs"),
            (std::vector<json>{json("[Docker] Configuring and starting Docker..."),
                               json("[Docker] Docker is running: false"),
                               json("[Docker] Starting Docker..."), json(answer.payload)}));
  run_shell(std::string("rm -rf ") + pattern);
}

}  // namespace
