// The page's timers on the system facts, run in-process: GPU facts every
// second and the overview every two seconds, for a given time (60 s unless
// the first argument says otherwise). Reports the process's CPU time as a
// share of one core, and the answers of the last calls.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "system_info/commands.hpp"
#include "system_info/system_info.hpp"
#include "test_app.hpp"

namespace {

double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const int duration_s = argc > 1 ? std::atoi(argv[1]) : 60;
  test_support::test_app t;
  shell::command_router router;
  for (auto& row : system_info_commands()) router.add(std::move(row));
  t.app.state().manage(SystemInfo::make());

  using clock = std::chrono::steady_clock;
  const double cpu_start = cpu_seconds();
  const auto start = clock::now();
  test_support::answer gpus, overview;
  int gpu_calls = 0, overview_calls = 0;
  for (int tick = 0; tick < duration_s; ++tick) {
    std::this_thread::sleep_until(start + std::chrono::seconds(tick));
    gpus = t.call(router, "get_all_gpu_info");
    ++gpu_calls;
    if (tick % 2 == 0) {
      overview = t.call(router, "get_system_overview");
      ++overview_calls;
    }
  }
  std::this_thread::sleep_until(start + std::chrono::seconds(duration_s));
  const double wall = std::chrono::duration<double>(clock::now() - start).count();
  const double cpu = cpu_seconds() - cpu_start;

  std::printf("ran %.1f s: %d get_all_gpu_info, %d get_system_overview\n", wall, gpu_calls,
              overview_calls);
  std::printf("CPU time %.4f s = %.3f %% of one core\n", cpu, 100.0 * cpu / wall);
  std::printf("last get_all_gpu_info: %s\n", gpus.payload.c_str());
  std::printf("last get_system_overview: %s\n", overview.payload.c_str());
  return gpus.ok && overview.ok ? 0 : 1;
}
