#include "docker/image_list.hpp"

#include "docker/engine/image_requests.hpp"
#include "docker/image_engine_reply.hpp"

boost::asio::awaitable<result<std::vector<image_summary>>> list_images(
    const DockerManager& manager) {
  const docker::engine_request list_request = image_requests::list_images();
  auto body = co_await manager.docker()->call(list_request);
  if (!body) co_return fail("Failed to list images: " + body.error());
  auto reply = parse_engine_reply(*body);
  if (!reply) co_return fail("Failed to list images: " + reply.error());
  auto images = read_image_summaries(*reply);
  if (!images) co_return fail("Failed to list images: " + images.error());
  co_return std::move(*images);
}

boost::asio::awaitable<result<nlohmann::ordered_json>> inspect_registry_image(
    const DockerManager& manager, const std::string& image) {
  const docker::engine_request inspect_request = image_requests::distribution_inspect(image);
  auto body = co_await manager.docker()->call(inspect_request);
  if (!body) co_return fail("Failed to inspect image: " + body.error());
  auto reply = parse_engine_reply(*body);
  if (!reply) co_return fail("Failed to inspect image: " + reply.error());
  auto inspect = read_distribution_inspect(*reply);
  if (!inspect) co_return fail("Failed to inspect image: " + inspect.error());
  co_return std::move(*inspect);
}
