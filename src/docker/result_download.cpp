// DockerManager::download_from_container: the first member of the engine's
// archive of a path inside a container.
#include "docker/docker_manager.hpp"
#include "docker/engine_target.hpp"
#include "docker/tar_utils.hpp"

namespace net = boost::asio;

net::awaitable<result<std::vector<std::uint8_t>>> DockerManager::download_from_container(
    const std::string& container, const std::string& path) const {
  docker::engine_request request{.target = "/containers/" + docker::path_segment(container) +
                                           "/archive" + docker::query({{"path", path}})};
  auto body = co_await m_docker->open(request);
  if (!body) co_return fail("Docker error: " + body.error());
  // The archive is kept in the pieces it came in: no buffer that grows by
  // copying itself.
  docker::archive_pieces archive;
  for (;;) {
    auto piece = co_await (*body)->next();
    if (!piece) co_return fail("Docker error: " + piece.error());
    if (!*piece) break;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>((*piece)->data());
    archive.emplace_back(bytes, bytes + (*piece)->size());
  }
  co_return docker::read_first_tar_entry(archive);
}
