// DockerManager::download_from_container: the first member of the engine's
// archive of a path inside a container, as bytes.
#include "docker/docker_manager.hpp"
#include "docker/engine/engine_target.hpp"
#include "docker/result_file.hpp"

namespace net = boost::asio;

net::awaitable<result<std::string>> DockerManager::download_from_container(
    const std::string& container, const std::string& path) const {
  docker::engine_request request{.target = "/containers/" + docker::path_segment(container) +
                                           "/archive" + docker::query({{"path", path}})};
  auto body = co_await m_docker->open(request);
  if (!body) co_return fail("Docker error: " + body.error());
  co_return co_await docker::read_result_file(**body, m_result_limit);
}
