/*
 * Turns calls from the page into DockerManager calls and their results into JSON. Each handler
 * takes the manager from the app's state, reads its arguments in turn and ends at the first
 * failure, so a bad argument stops the call before the engine is asked. Success becomes a JSON
 * string, or null where there is nothing to tell. The table at the end ties the handlers to their
 * command names.
 */
#include "docker/container_commands.hpp"

#include "docker/docker_manager.hpp"
#include "shell/core/command_args.hpp"
#include "shell/core/page_origin.hpp"

namespace {

namespace net = boost::asio;
using answer = net::awaitable<result<shell::json_text>>;

answer docker_ping(shell::invocation call, shell::app_handle& app) {
  const DockerManager& docker_manager = app.state<DockerManager>();
  auto pong = co_await docker_manager.ping();
  // Only this failure gets a prefix here; the other handlers pass theirs on.
  if (!pong) co_return fail("Docker is not running: " + pong.error());
  co_return shell::json_string(*pong);
}

answer docker_run_container(shell::invocation call, shell::app_handle& app) {
  const DockerManager& docker_manager = app.state<DockerManager>();
  auto image = shell::arg_text(call, "image");
  if (!image) co_return std::move(image).take_failure();
  auto name = shell::arg_text(call, "name");
  if (!name) co_return std::move(name).take_failure();
  // Two layers: a failed read ends the call, while an absent list goes on as an empty optional and
  // leaves "Env" out of the create request.
  auto env = shell::arg_optional_text_list(call, "env");
  if (!env) co_return std::move(env).take_failure();
  auto disable_gpu = shell::arg_optional_bool(call, "disableGpu");
  if (!disable_gpu) co_return std::move(disable_gpu).take_failure();
  // The run holds this by reference, so it must live until the await ends; the defaults set a
  // monitoring deadline of 1200 seconds.
  docker::monitor_limits limits;
  auto line = co_await docker_manager.run_container(app, *image, *name, *env,
                                                    disable_gpu->value_or(false), limits);
  if (!line) co_return std::move(line).take_failure();
  co_return shell::json_string(*line);
}

answer docker_download_from_container(shell::invocation call, shell::app_handle& app) {
  const DockerManager& docker_manager = app.state<DockerManager>();
  auto container = shell::arg_text(call, "container");
  if (!container) co_return std::move(container).take_failure();
  auto path = shell::arg_text(call, "path");
  if (!path) co_return std::move(path).take_failure();
  auto file = co_await docker_manager.download_from_container(*container, *path);
  if (!file) co_return std::move(file).take_failure();
  // The bytes travel to the page as bytes: the answer is the one-shot
  // address the page reads them from.
  co_return shell::json_string(shell::asset_address(app.handoffs().add(std::move(*file))));
}

answer docker_remove_container(shell::invocation call, shell::app_handle& app) {
  const DockerManager& docker_manager = app.state<DockerManager>();
  auto container = shell::arg_text(call, "container");
  if (!container) co_return std::move(container).take_failure();
  // Takes the app because a failure is also pushed to the page's docker log.
  auto removed = co_await docker_manager.remove_container(app, *container);
  if (!removed) co_return std::move(removed).take_failure();
  co_return shell::json_null();
}

answer docker_remove_all_mervane_containers(shell::invocation call, shell::app_handle& app) {
  const DockerManager& docker_manager = app.state<DockerManager>();
  // Fails only when the listing does: the outcome of each removal is ignored, so null does not
  // prove that every container is gone.
  auto removed = co_await docker_manager.remove_all_mervane_containers();
  if (!removed) co_return std::move(removed).take_failure();
  co_return shell::json_null();
}

}  // namespace

std::vector<shell::command_row> docker_container_commands() {
  return {
      shell::async_command("docker_ping", docker_ping),
      shell::async_command("docker_run_container", docker_run_container),
      shell::async_command("docker_download_from_container", docker_download_from_container),
      shell::async_command("docker_remove_container", docker_remove_container),
      shell::async_command("docker_remove_all_mervane_containers",
                           docker_remove_all_mervane_containers),
  };
}
