#include "docker/engine/container_requests.hpp"

#include <nlohmann/json.hpp>

#include "docker/engine/engine_target.hpp"

namespace container_requests {
namespace {

namespace http = boost::beast::http;

docker::engine_request list_with(const std::string& filters) {
  return {.method = http::verb::get,
          .target = "/containers/json" +
                    docker::query({{"all", "true"}, {"size", "false"}, {"filters", filters}})};
}

std::string container_path(const std::string& id) {
  return "/containers/" + docker::path_segment(id);
}

}  // namespace

docker::engine_request containers_of(const std::string& ancestor) {
  return list_with(nlohmann::json{{"ancestor", {ancestor}}}.dump());
}

docker::engine_request containers_named(std::string_view pattern) {
  return list_with(nlohmann::json{{"name", {std::string(pattern)}}}.dump());
}

docker::engine_request stop_container(const std::string& id,
                                      std::optional<std::chrono::seconds> grace) {
  std::string target = container_path(id) + "/stop";
  if (grace) target += docker::query({{"t", std::to_string(grace->count())}});
  return {.method = http::verb::post, .target = std::move(target)};
}

docker::engine_request remove_container(const std::string& id, bool force) {
  std::string target = container_path(id);
  if (force) target += docker::query({{"force", "true"}});
  return {.method = http::verb::delete_, .target = std::move(target)};
}

}  // namespace container_requests
