// Side-by-side figures of the Docker commands against the docker tool on
// the same engine (run by bench/docker/run.sh, which starts the engine and
// makes the images):
//   run:       a job that prints its result at once, docker_run_container
//              against `docker run --rm`
//   download:  a 64 MiB result file, docker_download_from_container against
//              `docker cp` to standard output
//   monitor:   a container printing 200,000 short lines, lines per second
//              processed and pushed, and CPU seconds
// Arguments: rounds (default 5), and optionally one of run, download, monitor.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "docker/docker_manager.hpp"
#include "docker/mod.hpp"
#include "test_app.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

int shell(const std::string& command) { return std::system(command.c_str()); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

long peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// A main window that keeps only a count of the scripts and the time of the
// last one, so the page side costs what a real hand-over costs at most.
class counting_window : public shell::window {
 public:
  const std::string& label() const override { return m_label; }
  void eval(std::string script) override {
    ++m_count;
    m_last = clock_type::now();
  }
  status show() override { return ok_status(); }
  status hide() override { return ok_status(); }
  status set_focus() override { return ok_status(); }
  status close() override { return ok_status(); }
  bool is_visible() const override { return true; }
  std::size_t count() const { return m_count; }
  clock_type::time_point last() const { return m_last; }
  void reset() { m_count = 0; }

 private:
  std::string m_label = "main";
  std::atomic<std::size_t> m_count{0};
  clock_type::time_point m_last;
};

struct bench_app {
  test_support::test_app t;
  std::shared_ptr<counting_window> window = std::make_shared<counting_window>();
  shell::command_router router;

  bench_app() {
    t.app.remove_window("main");
    t.app.add_window(window);
    auto manager = DockerManager::make();
    if (!manager) std::abort();
    t.app.state().manage<DockerManager>(*manager);
    for (auto& row : docker_commands()) router.add(std::move(row));
  }
  test_support::answer call(const std::string& command, nlohmann::json args) {
    return t.call(router, command, std::move(args), std::chrono::seconds(300));
  }
};

void bench_run(bench_app& b, int rounds) {
  std::vector<double> ours, tool;
  for (int i = 0; i < rounds; ++i) {
    std::string name = "zeva-bench-run-" + std::to_string(i);
    shell("docker rm -f " + name + " >/dev/null 2>&1");
    auto start = clock_type::now();
    auto answer = b.call("docker_run_container", {{"image", "zeva-bench-quick:1"}, {"name", name}});
    ours.push_back(seconds_since(start));
    if (!answer.ok) std::printf("run failed: %s\n", answer.payload.c_str());
    b.call("docker_remove_container", {{"container", name}});

    start = clock_type::now();
    shell("docker run --rm zeva-bench-quick:1 >/dev/null");
    tool.push_back(seconds_since(start));
  }
  std::printf("run: docker_run_container median %.3f s, docker run --rm median %.3f s, ratio %.2f\n",
              median(ours), median(tool), median(ours) / median(tool));
}

void bench_download(bench_app& b, int rounds) {
  shell("docker rm -f zeva-bench-box >/dev/null 2>&1");
  shell("docker run -d --name zeva-bench-box zeva-bench-file:1 >/dev/null");
  shell("for i in $(seq 600); do docker exec zeva-bench-box test -f /data/ready 2>/dev/null && break; sleep 0.1; done");
  const std::string file = "/data/result.bin";
  const std::optional<std::vector<std::string>> none;
  std::vector<double> command, body, tool;
  std::size_t bytes = 0;
  for (int i = 0; i < rounds; ++i) {
    auto start = clock_type::now();
    auto answer = b.call("docker_download_from_container",
                         {{"container", "zeva-bench-box"}, {"path", file}});
    command.push_back(seconds_since(start));
    if (!answer.ok) std::printf("download failed: %s\n", answer.payload.c_str());

    const std::string container = "zeva-bench-box";
    const DockerManager& manager = b.t.app.state<DockerManager>();
    start = clock_type::now();
    std::promise<std::size_t> got;
    boost::asio::co_spawn(
        b.t.pool,
        [&]() -> boost::asio::awaitable<void> {
          auto data = co_await manager.download_from_container(container, file);
          got.set_value(data ? data->size() : 0);
        },
        boost::asio::detached);
    bytes = got.get_future().get();
    body.push_back(seconds_since(start));

    start = clock_type::now();
    shell("docker cp zeva-bench-box:" + file + " - >/dev/null");
    tool.push_back(seconds_since(start));
  }
  shell("docker rm -f zeva-bench-box >/dev/null 2>&1");
  std::printf(
      "download (%zu bytes): DockerManager::download_from_container median %.3f s, whole command "
      "with its JSON answer median %.3f s, docker cp - median %.3f s, ratio (body) %.2f, ratio "
      "(command) %.2f, peak RSS %ld MiB\n",
      bytes, median(body), median(command), median(tool), median(body) / median(tool),
      median(command) / median(tool), peak_rss_mib());
}

void bench_monitor(bench_app& b) {
  const std::string name = "zeva-bench-lines";
  shell("docker rm -f " + name + " >/dev/null 2>&1");
  b.window->reset();
  double cpu_before = cpu_seconds();
  auto start = clock_type::now();
  auto answer = b.call("docker_run_container", {{"image", "zeva-bench-lines:1"}, {"name", name}});
  double wall = std::chrono::duration<double>(b.window->last() - start).count();
  double cpu = cpu_seconds() - cpu_before;
  if (!answer.ok) std::printf("monitor run failed: %s\n", answer.payload.c_str());
  std::size_t pushes = b.window->count();
  b.call("docker_remove_container", {{"container", name}});
  std::printf(
      "monitor: 200000 lines, %zu pushes in %.3f s from the run call (create and start "
      "included): %.0f lines/s, CPU %.3f s\n",
      pushes, wall, 200000 / wall, cpu);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  std::string only = argc > 2 ? argv[2] : "";
  bench_app b;
  if (only.empty() || only == "run") bench_run(b, rounds);
  if (only.empty() || only == "download") bench_download(b, rounds);
  if (only.empty() || only == "monitor") bench_monitor(b);
  return 0;
}
