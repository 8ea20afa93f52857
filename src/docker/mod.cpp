#include "docker/mod.hpp"

#include "docker/docker_manager.hpp"
#include "shell/core/command_args.hpp"

namespace {

namespace net = boost::asio;

net::awaitable<result<shell::json_text>> docker_ping(shell::invocation call,
                                                     shell::app_handle& app) {
  const DockerManager& docker_manager = app.state<DockerManager>();
  auto answer = co_await docker_manager.ping();
  if (!answer) co_return std::move(answer).take_failure();
  co_return shell::json_string(*answer);
}

}  // namespace

std::vector<shell::command_row> docker_commands() {
  return {
      shell::async_command("docker_ping", docker_ping),
  };
}
