#include "docker/docker_manager.hpp"

#include <charconv>

#include "config/settings.hpp"

namespace {

// RESULT_FILE_MAX_BYTES: a positive whole number of bytes; unset or empty
// keeps the default.
result<std::uint64_t> result_limit_setting() {
  const std::string text = config::setting("RESULT_FILE_MAX_BYTES");
  if (text.empty()) return DockerManager::default_result_limit;
  std::uint64_t limit = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  if (error != std::errc() || end != text.data() + text.size() || limit == 0) {
    return fail("RESULT_FILE_MAX_BYTES is not a whole number of bytes: " + text);
  }
  return limit;
}

}  // namespace

result<std::shared_ptr<DockerManager>> DockerManager::make() {
  return make(docker::engine_settings_from_environment());
}

result<std::shared_ptr<DockerManager>> DockerManager::make(docker::engine_settings settings) {
  if (settings.host.empty()) return fail("no Docker engine address");
  auto limit = result_limit_setting();
  if (!limit) return std::move(limit).take_failure();
  return std::make_shared<DockerManager>(
      std::make_shared<docker::engine_client>(std::move(settings)), *limit);
}

boost::asio::awaitable<docker::engine_result<std::string>> DockerManager::ping() const {
  docker::engine_request request{.target = "/_ping"};
  co_return co_await m_docker->call(request);
}
