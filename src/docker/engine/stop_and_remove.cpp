/*
 * Each step builds a request, awaits the client's call and reduces the answer to a status,
 * dropping any body; the combined operation runs the two in order.
 */
#include "docker/engine/stop_and_remove.hpp"

#include "docker/engine/container_requests.hpp"

namespace docker {

namespace net = boost::asio;

namespace {

// The HTTP status of the engine's answer to the stop of a container that was
// not running.
constexpr unsigned not_modified = 304;

}  // namespace

net::awaitable<status> stop_container(const engine_client& client, const std::string& id,
                                      std::optional<std::chrono::seconds> grace) {
  // A named variable, because the client reads the request while the call runs.
  const engine_request stop = container_requests::stop_container(id, grace);
  auto stopped = co_await client.call(stop);
  // The client treats 304 as a failure, since it is not a 2xx status; here it counts as success,
  // and other failures are passed on.
  if (!stopped && stopped.http_status() != not_modified)
    co_return std::move(stopped).take_failure();
  co_return ok_status();
}

net::awaitable<status> remove_container(const engine_client& client, const std::string& id,
                                        bool force) {
  const engine_request remove = container_requests::remove_container(id, force);
  auto removed = co_await client.call(remove);
  if (!removed) co_return std::move(removed).take_failure();
  co_return ok_status();
}

net::awaitable<status> stop_and_remove(const engine_client& client, const std::string& id,
                                       std::optional<std::chrono::seconds> grace) {
  // A failed stop shows only through the removal, which is not forced here.
  co_await stop_container(client, id, grace);
  co_return co_await remove_container(client, id);
}

}  // namespace docker
