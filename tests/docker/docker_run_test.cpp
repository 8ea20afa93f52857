/*
 * Starts real containers through docker_run_container and compares the answer, the lines pushed to
 * the page and the state the engine reports afterwards. Each job image plays one part: a result,
 * no result, silence, endless output, odd bytes or a very long output. Most tests go through the
 * router, while those about time limits call the manager directly with short limits. The order of
 * the pushed lines matters, since the last two tell why a run ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "docker_test_env.hpp"

namespace {

using namespace std::chrono_literals;
using docker_test::docker_app;
using docker_test::docker_tool;
using docker_test::pushed_lines;

constexpr const char* job_image = "zeva-run-job:1";
constexpr const char* quiet_image = "zeva-run-quiet:1";
constexpr const char* silent_image = "zeva-run-silent:1";
constexpr const char* env_image = "zeva-run-env:1";
constexpr const char* bytes_image = "zeva-run-bytes:1";
constexpr const char* ticking_image = "zeva-run-ticking:1";
constexpr const char* counting_image = "zeva-run-counting:1";

// Must match what the job image echoes byte for byte, because the tests compare the raw line and
// not its parsed value.
const std::string success_line = R"({"status":"success","output_path":"/data/out.txt"})";

class DockerRun : public ::testing::Test {
 protected:
  // Each command is a JSON list whose last item is a shell script, so a quote meant for the shell
  // is written with a backslash. The job image prints two progress lines, waits, prints the
  // result, waits again, prints one more word and then sleeps. The run therefore has to answer at
  // the result and not at the end of the container.
  static void SetUpTestSuite() {
    docker_test::make_job_image(
        job_image,
        R"(["sh","-c","echo '{\"status\":\"running\",\"progress\":40}'; echo '{\"status\":\"running\",\"message\":\"half way\"}'; sleep 0.3; echo '{\"status\":\"success\",\"output_path\":\"/data/out.txt\"}'; sleep 0.3; echo after; sleep 30"])");
    docker_test::make_job_image(quiet_image, R"(["sh","-c","echo no result here"])");
    docker_test::make_job_image(silent_image, R"(["sleep","30"])");
    // The quotes pass through two layers: JSON turns \\\" into \", and the shell turns that into a
    // plain quote inside its double-quoted word. Double quotes are needed there so that $GREETING
    // is expanded.
    docker_test::make_job_image(
        env_image,
        R"(["sh","-c","echo \"{\\\"output\\\":\\\"$GREETING\\\",\\\"status\\\":\\\"success\\\"}\""])");
    // printf turns \377 into the byte 0xFF, which cannot occur in UTF-8, and ends both lines with
    // a carriage return and a line feed.
    docker_test::make_job_image(
        bytes_image,
        R"(["sh","-c","printf 'caf\\377\\r\\n{\"output\":1,\"status\":\"success\"}\\r\\n'"])");
    docker_test::make_job_image(
        counting_image,
        R"(["sh","-c","seq 1 50000; echo '{\"status\":\"success\",\"output\":1}'"])");
    // Never falls silent and never gives a result, so of the monitor's limits only the deadline
    // can end a run of it.
    docker_test::make_job_image(ticking_image,
                                R"(["sh","-c","while true; do echo tick; sleep 0.05; done"])");
  }

  void TearDown() override {
    for (const auto& name : m_names) docker_tool("rm -f " + name);
  }

  // A container name of this test, removed afterwards.
  std::string name(const std::string& suffix) {
    // Recorded here and not after the run, because the command under test makes the container and
    // may fail halfway. Any leftover is removed first, or creation would end in a name conflict.
    std::string full = "zeva-run-" + suffix;
    docker_tool("rm -f " + full);
    m_names.push_back(full);
    return full;
  }

  // GoogleTest builds a new fixture for each test, so every test begins with an empty list of
  // pushed lines.
  docker_app d;

 private:
  std::vector<std::string> m_names;
};

// The spaces after the colons are part of the expected text. The name goes in unescaped, so this
// suits only names without quotes or backslashes: Creating and zeva-run-success give {"status":
// "initializing","message": "Creating container zeva-run-success"}.
std::string initializing(const std::string& step, const std::string& name) {
  return R"({"status": "initializing","message": ")" + step + " container " + name + R"("})";
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// For lines whose tail holds a measured time or size and so differs from run to run.
bool any_starts_with(const std::vector<std::string>& lines, const std::string& head) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.starts_with(head); });
}

TEST_F(DockerRun, AnswersTheSuccessLineAndPushesTheRunAsItGoes) {
  auto job = name("success");
  auto answer = d.call("docker_run_container", {{"image", job_image}, {"name", job}, {"env", {}}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  // The payload is a JSON string that holds the line, so one parse takes off the outer quotes and
  // gives back the line as the job printed it.
  EXPECT_EQ(nlohmann::json::parse(answer.payload).get<std::string>(), success_line);

  auto lines = pushed_lines(*d.t.main_window);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], initializing("Creating", job));
  EXPECT_EQ(lines[1], initializing("Starting", job));
  EXPECT_EQ(lines[2], initializing("Attaching to", job));
  EXPECT_EQ(lines[3], "Starting container monitoring task");
  // No limits are passed here, so this pins the default deadline: just under 1200 seconds remain
  // at the first iteration. The fraction is left open because it depends on the time already
  // spent.
  EXPECT_TRUE(lines[4].starts_with("Loop iteration #1: Time remaining: 1199.")) << lines[4];
  EXPECT_TRUE(contains(lines, R"({"status":"running","progress":40})"));
  EXPECT_TRUE(contains(lines, R"({"status":"running","message":"half way"})"));
  EXPECT_TRUE(any_starts_with(lines, "Log received after "));
  EXPECT_TRUE(any_starts_with(lines, "Processing "));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], success_line);
  EXPECT_EQ(lines.back(), "SUCCESS pattern detected in output, returning result");
  // The job prints this word 0.3 seconds after its result, so its absence shows that reading
  // stopped at the result line.
  EXPECT_FALSE(contains(lines, "after"));
  // The run leaves the container running.
  EXPECT_EQ(docker_tool("inspect -f '{{.State.Running}}' " + job), "true");
}

TEST_F(DockerRun, OutputThatEndsWithoutAResultAnswersNoOutputFound) {
  auto job = name("quiet");
  // The env argument is left out altogether, which is accepted just like an empty one.
  auto answer = d.call("docker_run_container", {{"image", quiet_image}, {"name", job}});
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload, "No output found, did Docker run successfully?");
  auto lines = pushed_lines(*d.t.main_window);
  EXPECT_TRUE(contains(lines, "no result here"));
  ASSERT_GE(lines.size(), 2u);
  // The engine closes the attachment when the container exits; on a busy
  // machine that can take longer than the status check's five seconds.
  const std::string& reason = lines[lines.size() - 2];
  EXPECT_TRUE(reason == "No more log output available from container" ||
              reason == "Container stopped running with exit code: 0")
      << reason;
  EXPECT_EQ(lines.back(), "Exiting monitoring loop. Output JSON empty: true");
  EXPECT_EQ(docker_tool("inspect -f '{{.State.Status}}' " + job), "exited");
}

TEST_F(DockerRun, TheEnvironmentListReachesTheContainer) {
  auto job = name("env");
  // The value holds a space to show that an entry reaches the container whole and is not split
  // into words.
  auto answer = d.call("docker_run_container", {{"image", env_image},
                                                {"name", job},
                                                {"env", {"GREETING=hi there"}},
                                                {"disableGpu", nullptr}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(nlohmann::json::parse(answer.payload).get<std::string>(),
            R"({"output":"hi there","status":"success"})");
}

TEST_F(DockerRun, WithoutAKnownNvidiaGpuNoDeviceIsRequested) {
  for (const auto& disable :
       {nlohmann::json(nullptr), nlohmann::json(false), nlohmann::json(true)}) {
    // The dumped value makes the names differ: nogpu-null, nogpu-false and nogpu-true. GREETING is
    // not set here, so the job prints an empty output, which still counts as a result.
    auto job = name("nogpu-" + disable.dump());
    auto answer = d.call("docker_run_container",
                         {{"image", env_image}, {"name", job}, {"disableGpu", disable}});
    ASSERT_TRUE(answer.ok) << answer.payload;
    EXPECT_EQ(docker_tool("inspect -f '{{json .HostConfig.DeviceRequests}}' " + job), "null");
  }
}

TEST_F(DockerRun, InvalidBytesAndCarriageReturnsArriveAsDecoded) {
  auto job = name("bytes");
  auto answer = d.call("docker_run_container", {{"image", bytes_image}, {"name", job}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  // Only the line feed ends a line. The carriage return stays in the answer and does not keep the
  // result from being recognised.
  EXPECT_EQ(nlohmann::json::parse(answer.payload).get<std::string>(),
            "{\"output\":1,\"status\":\"success\"}\r");
  // The byte 0xFF is replaced by U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_TRUE(contains(pushed_lines(*d.t.main_window), "caf\xEF\xBF\xBD\r"));
}

TEST_F(DockerRun, EveryLineOfALongOutputIsPushedInOrder) {
  auto job = name("counting");
  auto answer = d.call("docker_run_container", {{"image", counting_image}, {"name", job}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  std::string joined, expected;
  for (const auto& line : pushed_lines(*d.t.main_window)) {
    // Keeps the job's numbers and drops the monitor's own lines, which contain other characters. A
    // number split into 123 and 45 still joins to 12345, so the check covers loss, repetition and
    // order but not where lines break.
    if (!line.empty() && std::all_of(line.begin(), line.end(), ::isdigit)) joined += line;
  }
  for (int i = 1; i <= 50000; ++i) expected += std::to_string(i);
  // A line that two frames carry arrives as two pieces, so the numbers are
  // compared joined.
  EXPECT_EQ(joined.size(), expected.size());
  // Compared inside EXPECT_TRUE so that a failure does not print both strings, each of which
  // should be 238894 characters long.
  EXPECT_TRUE(joined == expected);
}

// One refused run. The answer is compared by its head only, since the engine's text may go on with
// details such as a container id.
struct failing_run {
  std::string label;
  nlohmann::json args;
  std::string answer_head;
  std::size_t pushes;
};

TEST_F(DockerRun, BadInputEndsWithTheStepsText) {
  auto taken = name("taken");
  // Created but never started, which is enough to hold the name. The tool prints the new id on
  // success and its error output is discarded, so an empty result means the setup failed.
  ASSERT_FALSE(docker_tool("create --name " + taken + " " + silent_image).empty());
  const failing_run cases[] = {
      {"unknown image",
       {{"image", "zeva-no-such-image:1"}, {"name", name("unknown")}},
       "Failed to create container: Docker responded with status code 404: No such image: "
       "zeva-no-such-image:1",
       1},
      {"duplicate name",
       {{"image", silent_image}, {"name", taken}},
       "Failed to create container: Docker responded with status code 409: Conflict. The "
       "container name \"/" +
           taken + "\" is already in use",
       1},
      // Encoded, the characters reach the engine as part of the name.
      {"name with ? and #",
       {{"image", silent_image}, {"name", "zeva?name=x#1"}},
       "Failed to create container: Docker responded with status code 400: Invalid container "
       "name (zeva?name=x#1)",
       1},
  };
  for (const auto& c : cases) {
    // The cases share one window, so it is emptied to make the count below belong to a single
    // case.
    d.t.main_window->clear();
    auto answer = d.call("docker_run_container", c.args);
    ASSERT_FALSE(answer.ok) << c.label;
    EXPECT_TRUE(answer.payload.starts_with(c.answer_head)) << c.label << ": " << answer.payload;
    // The one line is the Creating status pushed before the engine is asked. Unlike a failed
    // removal, the error itself is only answered.
    EXPECT_EQ(pushed_lines(*d.t.main_window).size(), c.pushes) << c.label;
  }
  // The refused duplicate must leave the container that holds the name as it was, not started.
  EXPECT_EQ(docker_tool("inspect -f '{{.State.Status}}' " + taken), "created");
}

TEST_F(DockerRun, TheNameIsEscapedInTheStatusLine) {
  // A name that tries to end the message and set the line's status.
  auto answer = d.call("docker_run_container",
                       {{"image", silent_image}, {"name", R"(zeva"q","status":"error)"}});
  ASSERT_FALSE(answer.ok);
  auto lines = pushed_lines(*d.t.main_window);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(
      lines[0],
      R"({"status": "initializing","message": "Creating container zeva\"q\",\"status\":\"error"})");
  // Unescaped, the quote after zeva would end the message early and this parse would fail.
  const auto line = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(line["status"], "initializing");
  EXPECT_EQ(line["message"], R"(Creating container zeva"q","status":"error)");
}

TEST_F(DockerRun, ArgumentsAreDecodedInRowOrder) {
  // Both image and name are missing, yet only image is reported, because decoding stops at the
  // first argument that fails.
  auto answer = d.call("docker_run_container", nlohmann::json::object());
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload,
            "invalid args `image` for command `docker_run_container`: command "
            "docker_run_container missing required key image");
  // Here env is a string where a list is expected; image and name are decoded before it and pass.
  answer = d.call("docker_run_container", {{"image", "x"}, {"name", "y"}, {"env", "z"}});
  ASSERT_FALSE(answer.ok);
  EXPECT_TRUE(answer.payload.starts_with("invalid args `env` for command `docker_run_container`"))
      << answer.payload;
  // Arguments are decoded before the run begins, so a bad one pushes no status line.
  EXPECT_TRUE(pushed_lines(*d.t.main_window).empty());
}

TEST_F(DockerRun, TwoRunsGoOnAtOnce) {
  auto first = name("twin-1");
  auto second = name("twin-2");
  // The async policy gives each blocking call its own thread, while both share one app, router and
  // window. The lambdas capture locals by reference, so both futures have to finish within this
  // test.
  auto a = std::async(std::launch::async, [&] {
    return d.call("docker_run_container", {{"image", job_image}, {"name", first}});
  });
  auto b = std::async(std::launch::async, [&] {
    return d.call("docker_run_container", {{"image", job_image}, {"name", second}});
  });
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(a.get().ok);
  EXPECT_TRUE(b.get().ok);
  // Each job takes at least 0.3 s before its result; one after the other
  // they would take twice that.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

// Goes past the router to the manager, whose call takes the limits as an argument. The coroutine
// refers to this function's parameters and to no_env, which is sound because await_on_pool blocks
// until the value is there.
result<std::string> run_with_limits(docker_app& d, const std::string& image,
                                    const std::string& container,
                                    const docker::monitor_limits& limits) {
  const std::optional<std::vector<std::string>> no_env;
  return docker_test::await_on_pool<result<std::string>>(d.t, [&]() {
    return d.manager().run_container(d.t.app, image, container, no_env, true, limits);
  });
}

TEST_F(DockerRun, ASilentContainerIsCheckedAndEndsAfterTheInactivityLimit) {
  auto job = name("silent");
  // The status check comes round before the inactivity limit is reached, so both leave their
  // lines. The deadline of 30 seconds is far enough away not to be the reason the run ends.
  docker::monitor_limits limits{.status_check = 200ms, .inactivity = 700ms, .deadline = 30s};
  auto answer = run_with_limits(d, silent_image, job, limits);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "No output found, did Docker run successfully?");
  auto lines = pushed_lines(*d.t.main_window);
  EXPECT_TRUE(contains(lines, "Periodic container status check triggered"));
  EXPECT_TRUE(contains(lines, "Container state - Running: true, Status: running, Exit code: 0"));
  EXPECT_TRUE(any_starts_with(lines, "Checking inactivity: "));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(lines[lines.size() - 2].starts_with("Operation appears stuck - no activity for "))
      << lines[lines.size() - 2];
  EXPECT_EQ(lines.back(), "Exiting monitoring loop. Output JSON empty: true");
  // Giving up ends only the monitoring; the container is left running.
  EXPECT_EQ(docker_tool("inspect -f '{{.State.Running}}' " + job), "true");
}

TEST_F(DockerRun, TheDeadlineTextStatesTheRealLimit) {
  auto job = name("deadline");
  // The other two limits lie far beyond 700 ms, so the deadline alone can end this run, and its
  // text must show the value given here.
  docker::monitor_limits limits{.status_check = 5s, .inactivity = 600s, .deadline = 700ms};
  auto answer = run_with_limits(d, silent_image, job, limits);
  ASSERT_FALSE(answer.ok());
  auto lines = pushed_lines(*d.t.main_window);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Global timeout reached - operation timed out after 700ms");
  EXPECT_EQ(lines.back(), "Exiting monitoring loop. Output JSON empty: true");
}

TEST_F(DockerRun, ABusyContainerMeetsTheDeadlineToo) {
  auto job = name("ticking");
  // The job prints every 0.05 seconds, about twelve times before the deadline, so this shows that
  // steady output does not put the deadline off.
  docker::monitor_limits limits{.status_check = 5s, .inactivity = 600s, .deadline = 600ms};
  auto answer = run_with_limits(d, ticking_image, job, limits);
  ASSERT_FALSE(answer.ok());
  auto lines = pushed_lines(*d.t.main_window);
  ASSERT_GE(lines.size(), 2u);
  const std::string& reason = lines[lines.size() - 2];
  // Which of the two texts appears depends on what the monitor is doing when the time runs out, so
  // either is accepted.
  EXPECT_TRUE(reason == "Deadline check after select - operation timed out after 600ms" ||
              reason == "Global timeout reached - operation timed out after 600ms")
      << reason;
  EXPECT_TRUE(contains(lines, "tick"));
}

}  // namespace
