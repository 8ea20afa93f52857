// Side-by-side figures of the Docker commands against the docker tool on
// the same engine (run by bench/docker/run.sh, which starts the engine and
// makes the images):
//   run:       a job that prints its result at once, docker_run_container
//              against `docker run --rm`
//   download:  a 64 MiB result file, docker_download_from_container against
//              `docker cp` to standard output (the command's bytes taken
//              from their one-shot path, as the page's read takes them)
//   monitor:   a container printing 200,000 short lines, lines per second
//              processed and pushed, and CPU seconds
// Arguments: rounds (default 5), and optionally one of run, download, monitor.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "bench_figures.hpp"
#include "docker/container_commands.hpp"
#include "docker/docker_manager.hpp"
#include "docker/result_file.hpp"
#include "test_app.hpp"

namespace {

using bench::cpu_seconds;
using bench::load_average;
using bench::median;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

int shell(const std::string& command) { return std::system(command.c_str()); }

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
  void call(shell::page_call) override { eval({}); }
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
    for (auto& row : docker_container_commands()) router.add(std::move(row));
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
  std::printf(
      "run: docker_run_container median %.3f s, docker run --rm median %.3f s, ratio %.2f\n",
      median(ours), median(tool), median(ours) / median(tool));
}

// The engine's archive of `file` read and its first member extracted, as
// the download does it, the data only counted: what the download costs
// before its answer is written.
boost::asio::awaitable<std::size_t> read_and_extract(const DockerManager& manager,
                                                     const std::string& container,
                                                     const std::string& file) {
  docker::engine_request request{.target = "/containers/" + container + "/archive?path=" + file};
  auto body = co_await manager.docker()->open(request);
  if (!body) co_return 0;
  std::size_t count = 0;
  std::unique_ptr<char[]> batches[2] = {
      std::make_unique_for_overwrite<char[]>(docker::result_batch_size),
      std::make_unique_for_overwrite<char[]>(docker::result_batch_size)};
  docker::first_member_reader reader({.expect = [](std::uint64_t) { return ok_status(); },
                                      .write =
                                          [&count](std::span<const std::uint8_t> bytes) {
                                            count += bytes.size();
                                            return ok_status();
                                          }});
  for (int current = 0;; current ^= 1) {
    std::span<char> room(batches[current].get(), docker::result_batch_size);
    auto got = co_await (*body)->read(room);
    if (!got) co_return 0;
    const std::size_t filled = *got;
    const bool ended = filled < room.size();
    if (auto outcome = reader.wait()) co_return outcome->ok() ? count : 0;
    if (filled > 0) reader.offer({reinterpret_cast<const std::uint8_t*>(room.data()), filled});
    if (ended) {
      if (auto outcome = reader.wait()) co_return outcome->ok() ? count : 0;
      reader.offer({});
      co_return reader.wait()->ok() ? count : 0;
    }
  }
}

template <class Task>
auto run_on_pool(bench_app& b, Task task) {
  std::promise<std::size_t> got;
  boost::asio::co_spawn(
      b.t.app.workers(), [&]() -> boost::asio::awaitable<void> { got.set_value(co_await task()); },
      boost::asio::detached);
  return got.get_future().get();
}

void bench_download(bench_app& b, int rounds) {
  shell("docker rm -f zeva-bench-box >/dev/null 2>&1");
  shell("docker run -d --name zeva-bench-box zeva-bench-file:1 >/dev/null");
  shell(
      "for i in $(seq 600); do docker exec zeva-bench-box test -f /data/ready 2>/dev/null && "
      "break; sleep 0.1; done");
  const std::string container = "zeva-bench-box";
  const std::string file = "/data/result.bin";
  const DockerManager& manager = b.t.app.state<DockerManager>();
  std::vector<double> extract, answer_text, command, tool;
  std::size_t bytes = 0, file_bytes = 0, served = 0;
  for (int i = 0; i < rounds; ++i) {
    auto start = clock_type::now();
    bytes = run_on_pool(b, [&] { return read_and_extract(manager, container, file); });
    extract.push_back(seconds_since(start));

    start = clock_type::now();
    file_bytes = run_on_pool(b, [&]() -> boost::asio::awaitable<std::size_t> {
      auto answer = co_await manager.download_from_container(container, file);
      co_return answer ? answer->size() : 0;
    });
    answer_text.push_back(seconds_since(start));

    start = clock_type::now();
    auto answer =
        b.call("docker_download_from_container", {{"container", container}, {"path", file}});
    if (!answer.ok) std::printf("download failed: %s\n", answer.payload.c_str());
    auto held = b.t.app.handoffs().take(nlohmann::json::parse(answer.payload).get<std::string>());
    command.push_back(seconds_since(start));
    served = held ? held->size() : 0;
    held.reset();

    start = clock_type::now();
    shell("docker cp " + container + ":" + file + " - >/dev/null");
    tool.push_back(seconds_since(start));
  }
  shell("docker rm -f zeva-bench-box >/dev/null 2>&1");
  const double cp = median(tool);
  std::printf(
      "download (%zu bytes, %zu bytes read, %zu bytes served), medians of %d: docker cp - %.3f s; "
      "engine read and extraction %.3f s (ratio %.2f); DockerManager::download_from_container "
      "%.3f s (ratio %.2f); whole command with its bytes %.3f s (ratio %.2f); peak RSS %ld MiB "
      "(goal: file + 32 MiB = %zu MiB); load average %.2f\n",
      bytes, file_bytes, served, rounds, cp, median(extract), median(extract) / cp,
      median(answer_text), median(answer_text) / cp, median(command), median(command) / cp,
      peak_rss_mib(), bytes / (1024 * 1024) + 32, load_average());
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
