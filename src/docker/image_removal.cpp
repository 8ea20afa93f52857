#include "docker/image_removal.hpp"

#include <iostream>
#include <mutex>

#include "app_util/push.hpp"
#include "docker/engine/container_requests.hpp"
#include "docker/engine/image_requests.hpp"
#include "docker/engine/stop_and_remove.hpp"
#include "docker/image_cleanup_selection.hpp"
#include "docker/image_engine_reply.hpp"

namespace {

using nlohmann::json;

// A container of an image: its listed name for the texts, its id for the
// requests (the listed name carries a leading "/" that the engine's
// container paths do not take).
struct listed_container {
  std::string name;
  std::string id;
  json summary;
};

boost::asio::awaitable<result<std::vector<listed_container>>> containers_of(
    const DockerManager& manager, const std::string& ancestor) {
  const docker::engine_request list_request = container_requests::containers_of(ancestor);
  auto body = co_await manager.docker()->call(list_request);
  if (!body) co_return fail("Failed to list containers: " + body.error());
  auto reply = parse_engine_reply(*body);
  if (!reply) co_return fail("Failed to list containers: " + reply.error());
  if (!reply->is_array()) co_return fail("Failed to list containers: the reply is not a list");
  std::vector<listed_container> containers;
  for (auto& summary : *reply) {
    auto names = summary.find("Names");
    if (names == summary.end() || !names->is_array() || names->empty() ||
        !(*names)[0].is_string()) {
      continue;
    }
    listed_container c;
    c.name = (*names)[0].get<std::string>();
    auto id = summary.find("Id");
    c.id = id != summary.end() && id->is_string() && !id->get<std::string>().empty()
               ? id->get<std::string>()
               : (c.name.starts_with('/') ? c.name.substr(1) : c.name);
    c.summary = std::move(summary);
    containers.push_back(std::move(c));
  }
  co_return containers;
}

// Stops and removes one container; fails with the texts that name it. A stop
// that fails ends it: the container is left as it is.
boost::asio::awaitable<status> stop_and_remove(const DockerManager& manager,
                                               const listed_container& c) {
  auto stopped = co_await docker::stop_container(*manager.docker(), c.id);
  if (!stopped) co_return fail("Failed to stop container " + c.name + ": " + stopped.error());
  auto removed = co_await docker::remove_container(*manager.docker(), c.id);
  if (!removed) co_return fail("Failed to remove container " + c.name + ": " + removed.error());
  co_return ok_status();
}

}  // namespace

void write_cleanup_line(std::string_view line) {
  static std::mutex m;
  std::lock_guard lock(m);
  std::cout << line << '\n' << std::flush;
}

boost::asio::awaitable<status> remove_image(const DockerManager& manager,
                                            const shell::app_handle& app,
                                            const std::string& image) {
  const docker::engine_request inspect_request = image_requests::inspect_image(image);
  auto inspected = co_await manager.docker()->call(inspect_request);
  if (!inspected) co_return fail("Failed to list images: " + inspected.error());
  auto record = parse_engine_reply(*inspected);
  if (!record) co_return fail("Failed to list images: " + record.error());
  auto id = record->is_object() ? record->find("Id") : record->end();
  if (!record->is_object() || id == record->end() || !id->is_string())
    co_return fail("Image not found");

  const std::string image_id = id->get<std::string>();
  auto containers = co_await containers_of(manager, image_id);
  if (!containers) co_return std::move(containers).take_failure();
  for (const auto& c : *containers) {
    if (auto gone = co_await stop_and_remove(manager, c); !gone) {
      app_util::push_docker_log(app, gone.error(), app_util::line_kind::kept);
      co_return gone;
    }
  }

  const docker::engine_request remove_request = image_requests::remove_image(image, false);
  auto removed = co_await manager.docker()->call(remove_request);
  if (!removed) {
    std::string text = "Failed to remove image " + image + ": " + removed.error();
    app_util::push_docker_log(app, text, app_util::line_kind::kept);
    co_return fail(std::move(text));
  }
  app_util::push_docker_log(app, "Successfully removed image: " + image);
  co_return ok_status();
}

boost::asio::awaitable<status> cleanup_image(const DockerManager& manager,
                                             const std::string& image) {
  auto containers = co_await containers_of(manager, image);
  if (!containers) co_return std::move(containers).take_failure();
  for (const auto& c : *containers) {
    if (!is_removable_job_container(c.summary)) continue;
    if (auto gone = co_await stop_and_remove(manager, c); !gone) co_return gone;
  }
  write_cleanup_line("Removing image " + image);
  const docker::engine_request remove_request = image_requests::remove_image(image, true);
  auto removed = co_await manager.docker()->call(remove_request);
  if (!removed) co_return fail("Failed to remove image " + image + ": " + removed.error());
  co_return ok_status();
}
