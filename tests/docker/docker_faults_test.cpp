// Faults of the engine under the Docker commands, driven through the command
// router: the engine killed during a run, a pull and a download; a registry
// that stalls during a pull; an engine socket that does not answer; fifty
// runs at once. Every command answers in
// a bounded time, a container of another name is never touched, and the
// engine serves the next run once it is back. Each answer's time is printed
// as a "[figure]" line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>

#include "docker/image_commands.hpp"
#include "docker_test_env.hpp"
#include "faults_private_engine.hpp"
#include "faults_socket_standins.hpp"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;
using docker_faults::private_engine;
using docker_faults::silent_socket;
using docker_test::docker_tool;
using docker_test::run_shell;
using docker_test::shell_word;
using nlohmann::json;

constexpr const char* ticking_image = "zeva-faults-ticking:1";
constexpr const char* result_image = "zeva-faults-result:1";
constexpr const char* sleeper_image = "zeva-faults-sleeper:1";
constexpr const char* bystander = "zeva-faults-bystander";
// Large enough that the engine is still sending it when it is killed, and
// under the default result limit.
constexpr const char* big_result = "/data/big";
constexpr int big_result_mib = 200;

// Waits until `done` holds, at most `limit`.
template <class F>
bool wait_until(F done, std::chrono::milliseconds limit, std::chrono::milliseconds step = 20ms) {
  auto ends = clock_type::now() + limit;
  while (!done()) {
    if (clock_type::now() >= ends) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

struct timed_answer {
  test_support::answer answer;
  clock_type::time_point at;
};

std::chrono::milliseconds since(clock_type::time_point from, clock_type::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from);
}

void print_figure(const std::string& fault, const std::string& command, const timed_answer& a,
                  std::chrono::milliseconds took) {
  std::printf("[figure] %s | %s | %s %s | %lld ms\n", fault.c_str(), command.c_str(),
              a.answer.ok ? "ok" : "failed", a.answer.payload.substr(0, 300).c_str(),
              static_cast<long long>(took.count()));
  std::fflush(stdout);
}

// The Docker and image commands routed to a client of `settings`.
struct faults_app : docker_test::docker_app {
  explicit faults_app(docker::engine_settings settings)
      : docker_app(DockerManager::make(std::move(settings))) {
    for (auto& row : docker_image_commands()) router.add(std::move(row));
  }

  std::future<timed_answer> start(std::string command, json args = json::object(),
                                  std::chrono::seconds limit = 90s) {
    return std::async(std::launch::async, [this, command, args, limit] {
      auto answer = call(command, args, limit);
      return timed_answer{std::move(answer), clock_type::now()};
    });
  }

  std::vector<std::string> pulling_lines() const {
    constexpr std::string_view head = "handleDockerPullingLogs && handleDockerPullingLogs(";
    std::vector<std::string> lines;
    for (const auto& script : t.main_window->scripts()) {
      if (script.starts_with(head)) lines.push_back(script.substr(head.size()));
    }
    return lines;
  }
};

docker::engine_settings settings_for(std::string host) {
  return docker::engine_settings{.host = std::move(host), .api_version = "1.41"};
}

// The ticks pushed so far; fails unless they are "tick 1", "tick 2", ... in
// order, none left out.
std::size_t ticks_in_order(const std::vector<std::string>& lines) {
  std::size_t ticks = 0;
  for (const auto& line : lines) {
    if (!line.starts_with("tick ")) continue;
    EXPECT_EQ(line, "tick " + std::to_string(++ticks));
  }
  return ticks;
}

std::string result_line(const std::string& job) {
  return R"({"output":")" + job + R"(","status":"success"})";
}

class DockerFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.started()) << "the private engine did not start:\n" << engine.start_output();
    docker_test::make_job_image(
        ticking_image,
        R"(["sh","-c","trap 'exit 0' TERM; i=0; while true; do i=$((i+1)); echo tick $i; sleep 0.1; done"])");
    // Prints its JOB as its result, with a small and a big result file; ends
    // at once when stopped.
    docker_test::make_job_image(
        result_image,
        std::string(R"(["sh","-c","trap 'exit 0' TERM; echo small >/data/small; )") +
            "dd if=/dev/zero of=" + big_result +
            " bs=1M count=0 seek=" + std::to_string(big_result_mib) +
            R"( 2>/dev/null; echo \"{\\\"output\\\":\\\"$JOB\\\",\\\"status\\\":\\\"success\\\"}\"; sleep 300 & wait"])");
    docker_test::make_job_image(sleeper_image,
                                R"(["sh","-c","trap 'exit 0' TERM; sleep 3600 & wait"])");
    m_bystander_id = docker_tool("run -d --name " + std::string(bystander) + " " + sleeper_image);
    ASSERT_FALSE(m_bystander_id.empty());
  }

  // The container of another name is still there, the same one.
  void expect_bystander_untouched(bool running) {
    EXPECT_EQ(docker_tool("inspect -f '{{.Id}}' " + std::string(bystander)), m_bystander_id);
    if (running) {
      EXPECT_EQ(docker_tool("inspect -f '{{.State.Running}}' " + std::string(bystander)), "true");
    }
  }

  // A run after the fault answers its result line.
  void expect_next_run_works(faults_app& d, const std::string& job) {
    auto answer = d.call("docker_run_container",
                         {{"image", result_image}, {"name", job}, {"env", {"JOB=" + job}}});
    ASSERT_TRUE(answer.ok) << answer.payload;
    EXPECT_EQ(json::parse(answer.payload).get<std::string>(), result_line(job));
  }

  // Kills the engine while `pending` runs; its answer, which must come
  // within 10 s of the kill.
  std::optional<test_support::answer> kill_during(std::future<timed_answer>& pending,
                                                  const std::string& fault,
                                                  const std::string& command) {
    if (pending.wait_for(0s) == std::future_status::ready) {
      ADD_FAILURE() << command << " ended before the fault";
      return std::nullopt;
    }
    engine.kill_now();
    auto killed = clock_type::now();
    if (pending.wait_for(30s) != std::future_status::ready) {
      ADD_FAILURE() << command << " did not answer within 30 s of the fault";
      return std::nullopt;
    }
    auto answer = pending.get();
    print_figure(fault, command, answer, since(killed, answer.at));
    EXPECT_LT(since(killed, answer.at), 10s);
    return answer.answer;
  }

  private_engine engine;
  std::string m_bystander_id;
};

TEST_F(DockerFaults, EngineKilledDuringARun) {
  faults_app d(settings_for(engine.host()));
  auto run = d.start("docker_run_container",
                     {{"image", ticking_image}, {"name", "mervane-faults-ticking"}});
  ASSERT_TRUE(wait_until(
      [&] { return ticks_in_order(docker_test::pushed_lines(*d.t.main_window)) >= 3; }, 20s));
  const std::size_t ticks_before = ticks_in_order(docker_test::pushed_lines(*d.t.main_window));
  auto answer = kill_during(run, "engine killed during a run", "docker_run_container");
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->payload, "No output found, did Docker run successfully?");
  // The output before the kill reached the page whole and in order.
  EXPECT_GE(ticks_in_order(docker_test::pushed_lines(*d.t.main_window)), ticks_before);

  auto ping = d.call("docker_ping");
  EXPECT_FALSE(ping.ok);
  // Refused, or taken into the queue of the dying engine and dropped.
  EXPECT_TRUE(ping.payload.starts_with("Docker is not running: ")) << ping.payload;

  ASSERT_TRUE(engine.resume());
  expect_bystander_untouched(false);
  auto removed = d.call("docker_remove_container", {{"container", "mervane-faults-ticking"}});
  EXPECT_TRUE(removed.ok) << removed.payload;
  expect_next_run_works(d, "mervane-faults-after-run");
}

// faults_slow_registry.py in a folder beside the private engine's, for the
// life of the object; `mode` is its second argument.
struct slow_registry {
  std::string folder, pid, image;

  slow_registry(const std::string& engine_folder, const std::string& mode)
      : folder(engine_folder + "-registry") {
    std::filesystem::create_directories(folder);
    auto launched = run_shell(
        "python3 " + shell_word(docker_test::scripts_dir() + "/faults_slow_registry.py") + " " +
        shell_word(folder) + " " + mode + " >" + shell_word(folder + "/log") + " 2>&1 & echo $!");
    pid = launched.output.substr(0, launched.output.find('\n'));
    if (!wait_until([&] { return has("port"); }, 30s)) return;
    std::string port;
    std::ifstream(folder + "/port") >> port;
    image = "127.0.0.1:" + port + "/faults/slow:1";
  }
  ~slow_registry() {
    run_shell("kill " + pid + " 2>/dev/null");
    std::filesystem::remove_all(folder);
  }
  slow_registry(const slow_registry&) = delete;
  slow_registry& operator=(const slow_registry&) = delete;

  bool started() const { return !image.empty(); }
  // Whether the registry has written this file into its folder.
  bool has(const std::string& name) const { return std::filesystem::exists(folder + "/" + name); }
};

TEST_F(DockerFaults, EngineKilledDuringAPull) {
  slow_registry registry(engine.folder(), "");
  ASSERT_TRUE(registry.started());
  const std::string& image = registry.image;

  faults_app d(settings_for(engine.host()));
  auto pull = d.start("docker_pull_image", {{"image", image}, {"prevImage", nullptr}});
  // Killed once the layer is on its way and the page has seen it coming.
  auto downloading = [&] {
    auto lines = d.pulling_lines();
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find(R"("status":"Downloading")") != std::string::npos;
    });
  };
  ASSERT_TRUE(wait_until([&] { return registry.has("layer_started"); }, 30s));
  ASSERT_TRUE(wait_until(downloading, 20s));
  // The progress reaches the page while the pull goes on.
  auto answer = kill_during(pull, "engine killed during a pull", "docker_pull_image");
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->payload,
            "Error pulling image " + image + ": Docker engine connection failed: partial message");
  // The failure reached the page as well, after the progress.
  auto lines = d.pulling_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), json(answer->payload).dump() + ")");

  ASSERT_TRUE(engine.resume());
  expect_bystander_untouched(false);
  auto again = d.call("docker_pull_image", {{"image", image}, {"prevImage", nullptr}});
  EXPECT_TRUE(again.ok) << again.payload;
  EXPECT_EQ(docker_tool("image inspect -f '{{.RepoTags}}' " + image), "[" + image + "]");
  expect_next_run_works(d, "mervane-faults-after-pull");
}

// The registry stops sending in the middle of the layer and the engine's
// pull stream falls silent: the pull fails once nothing came for the body
// idle limit (shrunk from 120 s), and the next pull completes.
TEST_F(DockerFaults, RegistryStalledDuringAPull) {
  slow_registry registry(engine.folder(), "stall");
  ASSERT_TRUE(registry.started());
  auto settings = settings_for(engine.host());
  settings.body_idle_timeout = 3s;
  faults_app d(settings);
  auto sent = clock_type::now();
  auto pull = d.start("docker_pull_image", {{"image", registry.image}, {"prevImage", nullptr}});
  ASSERT_EQ(pull.wait_for(60s), std::future_status::ready) << "the stalled pull did not end";
  auto answer = pull.get();
  print_figure("registry stalled mid-layer, body idle limit 3 s", "docker_pull_image", answer,
               since(sent, answer.at));
  EXPECT_TRUE(registry.has("layer_started"));
  EXPECT_FALSE(answer.answer.ok);
  EXPECT_EQ(answer.answer.payload,
            "Error pulling image " + registry.image + ": No data from the Docker engine for 3s");
  auto lines = d.pulling_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), json(answer.answer.payload).dump() + ")");
  // The client has let its pull go; whether the engine goes on with the
  // layer of its own accord is the engine's affair (no request of the API
  // stops a pull), and is reported, not held to.
  const auto failed_at = clock_type::now();
  const bool let_go = wait_until([&] { return registry.has("layer_abandoned"); }, 20s, 100ms);
  std::printf(
      "[figure] registry stalled mid-layer | the engine closed the layer's connection: %s "
      "(%lld ms after the pull failed)\n",
      let_go ? "yes" : "not within 20 s",
      static_cast<long long>(since(failed_at, clock_type::now()).count()));

  auto again = d.call("docker_pull_image", {{"image", registry.image}, {"prevImage", nullptr}});
  EXPECT_TRUE(again.ok) << again.payload;
  EXPECT_EQ(docker_tool("image inspect -f '{{.RepoTags}}' " + registry.image),
            "[" + registry.image + "]");
}

TEST_F(DockerFaults, EngineKilledDuringADownload) {
  faults_app d(settings_for(engine.host()));
  const std::string job = "mervane-faults-download";
  auto ran = d.call("docker_run_container",
                    {{"image", result_image}, {"name", job}, {"env", {"JOB=" + job}}});
  ASSERT_TRUE(ran.ok) << ran.payload;

  const std::uint64_t written_before = engine.bytes_written();
  auto download =
      d.start("docker_download_from_container", {{"container", job}, {"path", big_result}});
  // Killed once some megabytes of the archive have left the engine.
  ASSERT_TRUE(
      wait_until([&] { return engine.bytes_written() > written_before + (4u << 20); }, 20s, 1ms));
  auto answer =
      kill_during(download, "engine killed during a download", "docker_download_from_container");
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->payload.substr(0, 300),
            "Docker error: Docker engine connection failed: partial message");

  ASSERT_TRUE(engine.resume());
  expect_bystander_untouched(false);
  auto small =
      d.call("docker_download_from_container", {{"container", job}, {"path", "/data/small"}});
  ASSERT_TRUE(small.ok) << small.payload;
  EXPECT_EQ(d.downloaded(small), "small\n");
  expect_next_run_works(d, "mervane-faults-after-download");
}

// Every row that reaches the engine, with the start of the text it fails
// with when the engine does not answer.
struct row_case {
  std::string command;
  json args;
  std::string failure_head;
};

std::vector<row_case> engine_rows() {
  const std::string image = "127.0.0.1:1/faults/none:1";
  return {
      {"docker_ping", json::object(), "Docker is not running: "},
      {"docker_run_container",
       {{"image", result_image}, {"name", "mervane-faults-unanswered"}},
       "Failed to create container: "},
      {"docker_download_from_container",
       {{"container", "mervane-faults-unanswered"}, {"path", "/data/small"}},
       "Docker error: "},
      {"docker_remove_container",
       {{"container", "mervane-faults-unanswered"}},
       "Failed to remove container mervane-faults-unanswered: "},
      {"docker_remove_all_mervane_containers", json::object(), "Failed to list containers: "},
      {"docker_pull_image", {{"image", image}}, "Error pulling image " + image + ": "},
      {"docker_get_list_images", json::object(), "Failed to list images: "},
      {"docker_inspect_registry_image", {{"image", image}}, "Failed to inspect image: "},
      {"docker_remove_image", {{"image", image}}, "Failed to list images: "},
  };
}

// Sends every row at once to a client of `settings`; each must fail with its
// head followed by `cause`, within `limit` of the start.
void expect_every_row_fails(const docker::engine_settings& settings, const std::string& fault,
                            const std::string& cause, std::chrono::nanoseconds limit) {
  faults_app d(settings);
  auto sent = clock_type::now();
  std::vector<std::future<timed_answer>> answers;
  auto rows = engine_rows();
  for (const auto& row : rows) answers.push_back(d.start(row.command, row.args, 60s));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].command);
    auto answer = answers[i].get();
    print_figure(fault, rows[i].command, answer, since(sent, answer.at));
    EXPECT_FALSE(answer.answer.ok);
    EXPECT_EQ(answer.answer.payload, rows[i].failure_head + cause);
    EXPECT_LT(since(sent, answer.at), limit);
  }
}

// The engine's process is stopped: its socket takes connections into the
// queue and nothing answers. The request time-out of 120 s is shrunk.
TEST_F(DockerFaults, FrozenEngineAnswersAtTheRequestTimeOut) {
  auto settings = settings_for(engine.host());
  settings.request_timeout = 2s;
  engine.freeze();
  // The removal row waits for two requests, one after the other.
  expect_every_row_fails(settings, "engine frozen (SIGSTOP), request time-out 2 s", "Timeout error",
                         2 * settings.request_timeout + 2s);
  engine.thaw();

  faults_app d(settings_for(engine.host()));
  EXPECT_TRUE(d.call("docker_ping").ok);
  // The engine takes up the requests queued while it was frozen once it runs
  // again, the creation the client gave up on too; the job container it
  // makes is removed with the others.
  bool carried_out = wait_until(
      [] { return docker_tool("ps -aq --filter name=mervane-faults-unanswered") != ""; }, 10s);
  std::printf("[figure] engine frozen | the creation given up on was carried out later: %s\n",
              carried_out ? "yes" : "no");
  auto cleared = d.call("docker_remove_all_mervane_containers");
  EXPECT_TRUE(cleared.ok) << cleared.payload;
  EXPECT_EQ(docker_tool("ps -aq --filter name=mervane"), "");
  expect_bystander_untouched(true);
  expect_next_run_works(d, "mervane-faults-after-freeze");
}

TEST_F(DockerFaults, FiftyRunsAtOnce) {
  faults_app d(settings_for(engine.host()));
  constexpr int runs = 50;
  auto job = [](int i) { return "mervane-faults-many-" + std::to_string(i); };
  auto sent = clock_type::now();
  std::vector<std::future<timed_answer>> answers;
  for (int i = 0; i < runs; ++i) {
    answers.push_back(
        d.start("docker_run_container",
                {{"image", result_image}, {"name", job(i)}, {"env", {"JOB=" + job(i)}}}, 150s));
  }
  std::chrono::milliseconds slowest{0};
  for (int i = 0; i < runs; ++i) {
    auto answer = answers[i].get();
    slowest = std::max(slowest, since(sent, answer.at));
    ASSERT_TRUE(answer.answer.ok) << job(i) << ": " << answer.answer.payload;
    EXPECT_EQ(json::parse(answer.answer.payload).get<std::string>(), result_line(job(i)));
  }
  std::printf("[figure] 50 runs at once | docker_run_container | all ok | slowest %lld ms\n",
              static_cast<long long>(slowest.count()));

  sent = clock_type::now();
  std::vector<std::future<timed_answer>> removals;
  for (int i = 0; i < runs; ++i) {
    removals.push_back(d.start("docker_remove_container", {{"container", job(i)}}, 150s));
  }
  slowest = 0ms;
  for (int i = 0; i < runs; ++i) {
    auto answer = removals[i].get();
    slowest = std::max(slowest, since(sent, answer.at));
    EXPECT_TRUE(answer.answer.ok) << job(i) << ": " << answer.answer.payload;
  }
  std::printf("[figure] 50 removals at once | docker_remove_container | all ok | slowest %lld ms\n",
              static_cast<long long>(slowest.count()));
  std::fflush(stdout);
  EXPECT_EQ(docker_tool("ps -aq --filter name=mervane"), "");
  expect_bystander_untouched(true);
}

// Sockets where the engine's should be that never answer; a client of the
// default 120 s request time-out would wait that long where the time-out
// decides, so it is shrunk to 2 s.
struct socket_case {
  const char* name;
  silent_socket::kind what;
  // The cause every row reports; "{host}" stands for the socket's address.
  std::string cause;
};

void PrintTo(const socket_case& c, std::ostream* out) { *out << c.name; }

class SilentEngineSocket : public ::testing::TestWithParam<socket_case> {};

TEST_P(SilentEngineSocket, EveryRowAnswersInBoundedTime) {
  const auto& c = GetParam();
  auto folder =
      std::filesystem::temp_directory_path() / ("zeva-faults-socket-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    silent_socket socket((folder / "docker.sock").string(), c.what);
    ASSERT_TRUE(socket.ready());
    auto settings = settings_for(socket.host());
    settings.request_timeout = 2s;
    std::string cause = c.cause;
    if (auto at = cause.find("{host}"); at != std::string::npos)
      cause.replace(at, 6, socket.host());
    expect_every_row_fails(settings, std::string("socket ") + c.name + ", request time-out 2 s",
                           cause, 2 * settings.request_timeout + 2s);
  }
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SilentEngineSocket,
    ::testing::Values(
        socket_case{"AcceptsNeverReplies", silent_socket::kind::accepts_never_replies,
                    "Timeout error"},
        socket_case{
            "NeverAccepts", silent_socket::kind::never_accepts,
            "Cannot connect to the Docker engine at {host}: Resource temporarily unavailable"},
        socket_case{"NobodyListening", silent_socket::kind::nobody_listening,
                    "Cannot connect to the Docker engine at {host}: Connection refused"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
