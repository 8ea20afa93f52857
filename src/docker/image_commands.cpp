#include "docker/image_commands.hpp"

#include "docker/docker_desktop.hpp"
#include "docker/docker_manager.hpp"
#include "docker/engine_advice.hpp"
#include "docker/image_list.hpp"
#include "docker/image_pull.hpp"
#include "docker/image_removal.hpp"
#include "shell/core/command_args.hpp"

namespace {

namespace net = boost::asio;
using answer = result<shell::json_text>;

answer run_is_installed(const shell::invocation&, shell::app_handle&) {
  return shell::json_bool(docker_is_docker_desktop_installed());
}

// The page awaits it like the synchronous commands, but its ping waits on
// the worker pool, never on the main thread.
net::awaitable<answer> run_config_and_start(shell::invocation, shell::app_handle& app) {
  const DockerManager& manager = app.state<DockerManager>();
  const engine_ping ping = [&manager] { return manager.ping(); };
  auto outcome = co_await docker_config_and_start(app, manager.docker()->settings().host, ping);
  if (!outcome) co_return std::move(outcome).take_failure();
  co_return shell::json_null();
}

// Why the engine does not answer, for the diagnosis: null when it answers
// its ping, else engine_problem_json.
net::awaitable<answer> run_engine_problem(shell::invocation, shell::app_handle& app) {
  const DockerManager& manager = app.state<DockerManager>();
  auto pong = co_await manager.ping();
  if (pong) co_return shell::json_null();
  co_return shell::json_value(engine_problem_json(manager.docker()->settings().host, pong.fault()));
}

net::awaitable<answer> run_list_images(shell::invocation, shell::app_handle& app) {
  auto images = co_await list_images(app.state<DockerManager>());
  if (!images) co_return std::move(images).take_failure();
  co_return shell::json_value(image_summaries_json(*images));
}

net::awaitable<answer> run_inspect_registry(shell::invocation call, shell::app_handle& app) {
  auto image = shell::arg_text(call, "image");
  if (!image) co_return std::move(image).take_failure();
  auto inspect = co_await inspect_registry_image(app.state<DockerManager>(), *image);
  if (!inspect) co_return std::move(inspect).take_failure();
  co_return shell::json_value(*inspect);
}

net::awaitable<answer> run_pull(shell::invocation call, shell::app_handle& app) {
  auto image = shell::arg_text(call, "image");
  if (!image) co_return std::move(image).take_failure();
  auto prev_image = shell::arg_optional_text(call, "prevImage");
  if (!prev_image) co_return std::move(prev_image).take_failure();
  auto pulled = co_await pull_image(app.state<DockerManager>(), app, *image, *prev_image);
  if (!pulled) co_return std::move(pulled).take_failure();
  co_return shell::json_null();
}

net::awaitable<answer> run_remove(shell::invocation call, shell::app_handle& app) {
  auto image = shell::arg_text(call, "image");
  if (!image) co_return std::move(image).take_failure();
  auto removed = co_await remove_image(app.state<DockerManager>(), app, *image);
  if (!removed) co_return std::move(removed).take_failure();
  co_return shell::json_null();
}

}  // namespace

std::vector<shell::command_row> docker_image_commands() {
  std::vector<shell::command_row> rows;
  rows.push_back(shell::sync_command("docker_is_docker_desktop_installed", run_is_installed));
  rows.push_back(shell::async_command("docker_config_and_start", run_config_and_start));
  rows.push_back(shell::async_command("docker_engine_problem", run_engine_problem));
  rows.push_back(shell::async_command("docker_get_list_images", run_list_images));
  rows.push_back(shell::async_command("docker_inspect_registry_image", run_inspect_registry));
  rows.push_back(shell::async_command("docker_pull_image", run_pull));
  rows.push_back(shell::async_command("docker_remove_image", run_remove));
  return rows;
}
