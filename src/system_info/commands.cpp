#include "system_info/commands.hpp"

#include <chrono>
#include <mutex>

#include "docker/engine_info.hpp"
#include "shell/core/background_task.hpp"

#include "system_info/gpu_info.hpp"
#include "system_info/system_info.hpp"

namespace {

result<shell::json_text> get_device_uuid(const shell::invocation&, shell::app_handle&) {
  auto identity = platform_device_identity();
  if (!identity) return std::move(identity).take_failure();
  return shell::json_string(*identity);
}

result<shell::json_text> get_all_gpu_info(const shell::invocation&, shell::app_handle&) {
  auto adapters = platform_display_adapters();
  auto library = platform_nvml();
  return gpu_info_json(read_gpu_facts(*adapters, *library));
}

// The engine's data root as last heard. The overview never waits for the
// engine: it takes what is known and, at most once a minute, asks again in
// the background.
struct data_root_cache {
  std::mutex mutex;
  std::optional<std::string> root;
  std::chrono::steady_clock::time_point asked{};
  bool asking = false;
};

data_root_cache& known_data_root() {
  static data_root_cache cache;
  return cache;
}

boost::asio::awaitable<void> refresh_data_root(const DockerManager& docker) {
  auto root = co_await engine_data_root(docker);
  auto& cache = known_data_root();
  std::lock_guard lock(cache.mutex);
  if (root) cache.root = std::move(root);
}

// However the refresh ends, the root may be asked again.
void refresh_ended(std::exception_ptr) {
  auto& cache = known_data_root();
  std::lock_guard lock(cache.mutex);
  cache.asking = false;
}

std::optional<std::string> engine_data_root_hint(shell::app_handle& app) {
  constexpr auto refresh_every = std::chrono::minutes(1);
  const DockerManager* docker = app.state().find<DockerManager>();
  if (!docker) return std::nullopt;
  auto& cache = known_data_root();
  std::lock_guard lock(cache.mutex);
  const auto now = std::chrono::steady_clock::now();
  if (!cache.asking && (cache.asked == std::chrono::steady_clock::time_point{} ||
                        now - cache.asked >= refresh_every)) {
    cache.asking = true;
    cache.asked = now;
    shell::start_background_task(app.workers(), "asking the engine for its data root",
                                 refresh_data_root(*docker), refresh_ended);
  }
  return cache.root;
}

boost::asio::awaitable<result<shell::json_text>> get_system_overview(shell::invocation,
                                                                     shell::app_handle& app) {
  auto& info = app.state<SystemInfo>();
  auto home = platform_home_directory();
  if (!home) co_return fail("Failed to get home directory: " + home.error());
  docker_data_hint hint = platform_docker_data_hint(*home);
  if (!hint.data_root) hint.data_root = engine_data_root_hint(app);
  co_return overview_json(info.snapshot(hint));
}

}  // namespace

std::vector<shell::command_row> system_info_commands() {
  std::vector<shell::command_row> rows;
  rows.push_back(shell::sync_command("get_device_uuid", get_device_uuid));
  rows.push_back(shell::sync_command("get_all_gpu_info", get_all_gpu_info));
  rows.push_back(shell::async_command("get_system_overview", get_system_overview));
  return rows;
}
