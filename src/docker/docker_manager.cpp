#include "docker/docker_manager.hpp"

result<std::shared_ptr<DockerManager>> DockerManager::make() {
  return make(docker::engine_settings_from_environment());
}

result<std::shared_ptr<DockerManager>> DockerManager::make(docker::engine_settings settings) {
  if (settings.host.empty()) return fail("no Docker engine address");
  if (settings.api_version.empty()) return fail("no Docker Engine API version");
  return std::make_shared<DockerManager>(
      std::make_shared<docker::engine_client>(std::move(settings)));
}

boost::asio::awaitable<result<std::string>> DockerManager::ping() const {
  docker::engine_request request{.target = "/_ping"};
  auto answer = co_await m_docker->call(request);
  if (!answer) co_return fail("Docker is not running: " + answer.error());
  co_return std::move(*answer);
}
