#include "system_info/commands.hpp"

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

boost::asio::awaitable<result<shell::json_text>> get_system_overview(shell::invocation,
                                                                     shell::app_handle& app) {
  auto& info = app.state<SystemInfo>();
  auto home = platform_home_directory();
  if (!home) co_return fail("Failed to get home directory: " + home.error());
  co_return overview_json(info.snapshot(platform_docker_data_hint(*home)));
}

}  // namespace

std::vector<shell::command_row> system_info_commands() {
  std::vector<shell::command_row> rows;
  rows.push_back(shell::sync_command("get_device_uuid", get_device_uuid));
  rows.push_back(shell::sync_command("get_all_gpu_info", get_all_gpu_info));
  rows.push_back(shell::async_command("get_system_overview", get_system_overview));
  return rows;
}
