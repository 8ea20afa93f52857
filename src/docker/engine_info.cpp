#include "docker/engine_info.hpp"

#include <nlohmann/json.hpp>

boost::asio::awaitable<std::optional<std::string>> engine_data_root(const DockerManager& docker) {
  const docker::engine_request request{.target = "/info"};
  auto answer = co_await docker.docker()->call(request);
  if (!answer) co_return std::nullopt;
  const auto info = nlohmann::json::parse(*answer, nullptr, false);
  if (!info.is_object()) co_return std::nullopt;
  const auto root = info.find("DockerRootDir");
  if (root == info.end() || !root->is_string()) co_return std::nullopt;
  co_return root->get<std::string>();
}
