// The monitor on one long result line, {"status":"success","output":"AAA..."},
// of 1, 8 and 16 MiB (the longest line), and one of 16 MiB that also holds
// an integer of 30 digits (past 64 bits), sent by a stand-in engine in frames
// of 32 KiB as a real engine sends a job's output, with and without its line
// feed; the attach stays open, so the line is taken as it arrives, not at
// the output's end. Each figure is the median over the rounds of the run
// command's wall time and the process's CPU time, and per MiB beyond what a
// short line costs: a reading that costs time in proportion to the line's
// length keeps the per-MiB figures flat across the sizes. The page's hand-over of each line is made
// (its script built) and dropped.
//
//   monitor_lines_bench [rounds]     (default 5)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "bench_figures.hpp"
#include "docker/docker_manager.hpp"
#include "scripted_engine.hpp"
#include "shell/core/page_call.hpp"
#include "test_app.hpp"

namespace {

using bench::cpu_seconds;
using bench::load_average;
using bench::median;
using clock_type = std::chrono::steady_clock;
constexpr std::size_t mebibyte = 1024 * 1024;
constexpr std::size_t frame_size = 32 * 1024;

// A main window that builds each call's script, as the real one does, and
// keeps nothing.
class dropping_window : public shell::window {
 public:
  const std::string& label() const override { return m_label; }
  void eval(std::string) override {}
  void call(shell::page_call call) override { eval(shell::call_script(call)); }
  status show() override { return ok_status(); }
  status hide() override { return ok_status(); }
  status set_focus() override { return ok_status(); }
  status close() override { return ok_status(); }
  bool is_visible() const override { return true; }

 private:
  std::string m_label = "main";
};

std::string result_line(std::size_t size, std::string_view tail = "\"}") {
  const std::string head = R"({"status":"success","output":")";
  return head + std::string(size - head.size() - tail.size(), 'A') + std::string(tail);
}

// One attach frame per piece of at most frame_size bytes.
std::string framed(const std::string& bytes) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += frame_size) {
    const std::size_t size = std::min(frame_size, bytes.size() - at);
    const char head[8] = {1,
                          0,
                          0,
                          0,
                          static_cast<char>(size >> 24),
                          static_cast<char>(size >> 16),
                          static_cast<char>(size >> 8),
                          static_cast<char>(size)};
    out.append(head, 8);
    out.append(bytes, at, size);
  }
  return out;
}

struct figures {
  double seconds = 0;
  double cpu = 0;
  bool whole = false;
};

figures run_once(const std::string& line, bool line_feed) {
  docker_test::scripted_engine engine(
      {.attach_bytes = framed(line_feed ? line + "\n" : line), .hold_attach_open = true});
  auto manager = DockerManager::make({.host = engine.host(), .api_version = "1.41"});
  if (!manager) std::abort();
  test_support::test_app t;
  t.app.remove_window("main");
  t.app.add_window(std::make_shared<dropping_window>());

  const std::optional<std::vector<std::string>> no_env;
  const docker::monitor_limits limits;
  std::promise<result<std::string>> done;
  const double cpu_start = cpu_seconds();
  const auto start = clock_type::now();
  boost::asio::co_spawn(
      t.app.workers(),
      [&]() -> boost::asio::awaitable<void> {
        done.set_value(co_await (*manager)->run_container(t.app, "bench:1", "bench-run", no_env,
                                                          true, limits));
      },
      boost::asio::detached);
  auto answer = done.get_future().get();
  figures out;
  out.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
  out.cpu = cpu_seconds() - cpu_start;
  out.whole = answer.ok() && *answer == line;
  return out;
}

// The medians of `rounds` runs of the line.
figures medians(const std::string& line, bool line_feed, int rounds, int& whole) {
  std::vector<double> seconds, cpu;
  for (int i = 0; i < rounds; ++i) {
    const figures f = run_once(line, line_feed);
    seconds.push_back(f.seconds);
    cpu.push_back(f.cpu);
    whole += f.whole ? 1 : 0;
  }
  return {median(seconds), median(cpu), true};
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  std::printf("load average %.2f, %d rounds, frames of %zu KiB\n", load_average(), rounds,
              frame_size / 1024);
  // A short result line costs what every run costs, whatever its length (the
  // stand-in engine, the container's calls): the per-MiB figures leave it out.
  int ignored = 0;
  const figures base = medians(R"({"status":"success","output":1})", true, rounds, ignored);
  std::printf("a short line: wall %.3f s, CPU %.3f s\n", base.seconds, base.cpu);
  struct sized_line {
    std::size_t mib;
    const char* what;
    std::string_view tail;
  };
  const std::vector<sized_line> plain = {{1, "", "\"}"}, {8, "", "\"}"}, {16, "", "\"}"}};
  const std::vector<sized_line> long_integer = {
      {16, ", 30 digits", R"(","n":123456789012345678901234567890})"}};
  // The line with the long integer comes last: the heap that one run leaves
  // moves the next run's figures by as much as a third (the size from which
  // malloc maps blocks of their own follows the blocks freed).
  for (const auto& lines : {plain, long_integer}) {
    for (const bool line_feed : {true, false}) {
      for (const auto& [mib, what, tail] : lines) {
        int whole = 0;
        const figures f = medians(result_line(mib * mebibyte, tail), line_feed, rounds, whole);
        std::printf(
            "%-12s %2zu MiB%-11s: wall %.3f s (%.1f ms/MiB), CPU %.3f s (%.1f ms/MiB), whole "
            "%d/%d\n",
            line_feed ? "with feed" : "without feed", mib, what, f.seconds,
            1000 * (f.seconds - base.seconds) / mib, f.cpu, 1000 * (f.cpu - base.cpu) / mib, whole,
            rounds);
      }
    }
  }
}
