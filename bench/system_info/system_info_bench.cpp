// Cost of one system overview and one GPU facts read, through the command
// routing as the page calls them, and of the overview's snapshot alone.
#include <benchmark/benchmark.h>

#include "system_info/commands.hpp"
#include "system_info/system_info.hpp"
#include "test_app.hpp"

namespace {

struct routed {
  test_support::test_app t;
  shell::command_router router;
  routed() {
    for (auto& row : system_info_commands()) router.add(std::move(row));
    t.app.state().manage(SystemInfo::make());
  }
};

void get_system_overview(benchmark::State& state) {
  routed r;
  for (auto _ : state) {
    auto answer = r.t.call(r.router, "get_system_overview");
    if (!answer.ok) state.SkipWithError(answer.payload.c_str());
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(get_system_overview)->Unit(benchmark::kMicrosecond);

void get_all_gpu_info(benchmark::State& state) {
  routed r;
  for (auto _ : state) {
    auto answer = r.t.call(r.router, "get_all_gpu_info");
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(get_all_gpu_info)->Unit(benchmark::kMicrosecond);

void snapshot(benchmark::State& state) {
  auto info = SystemInfo::make();
  for (auto _ : state) benchmark::DoNotOptimize(info->snapshot({}));
}
BENCHMARK(snapshot)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
