// DockerManager::remove_container, remove_all_mervane_containers and
// stop_jobs_at_quit.
#include <algorithm>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "app_util/push.hpp"
#include "docker/docker_manager.hpp"
#include "docker/engine/container_requests.hpp"
#include "docker/engine/stop_and_remove.hpp"
#include "docker/job_containers.hpp"

namespace net = boost::asio;

namespace {

// Whether the engine's summary names a job container. The engine's name
// filter is an unanchored pattern, so its list may hold other containers.
bool is_job_container(const nlohmann::json& summary) {
  if (!summary.contains("Names") || !summary["Names"].is_array()) return false;
  for (const auto& name : summary["Names"]) {
    if (name.is_string() && docker::is_job_container_name(name.get_ref<const std::string&>())) {
      return true;
    }
  }
  return false;
}

// Stop with that grace, then remove by force, each outcome ignored: a run
// that had created its container but not yet started it may start it after
// the stop, and the container must not outlive the quit. The container's id
// is its own: the quit's coroutines outlive the list they came from.
net::awaitable<void> stop_and_remove_at_quit(std::shared_ptr<docker::engine_client> client,
                                             std::string container, std::chrono::seconds grace) {
  co_await docker::stop_container(*client, container, grace);
  co_await docker::remove_container(*client, container, true);
}

}  // namespace

bool DockerManager::stop_jobs_at_quit(std::chrono::milliseconds bound) const {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  const auto grace =
      std::max(std::chrono::seconds(0),
               std::chrono::floor<std::chrono::seconds>(bound) - std::chrono::seconds(2));
  // The quitting thread waits for these requests itself: the page that would
  // remove the containers is gone.
  net::io_context io;
  const std::vector<std::string> ids = m_jobs->close();
  for (const auto& id : ids) {
    net::co_spawn(io, stop_and_remove_at_quit(m_docker, id, grace), net::detached);
  }
  io.run_until(deadline);
  // The runs end as their containers' output ends.
  return m_jobs->wait_idle(deadline);
}

net::awaitable<status> DockerManager::remove_container(shell::app_handle& app,
                                                       const std::string& container) const {
  auto removed = co_await docker::stop_and_remove(*m_docker, container);
  if (removed) co_return ok_status();
  std::string text = "Failed to remove container " + container + ": " + removed.error();
  app_util::push_docker_log(app, text, app_util::line_kind::kept);
  co_return fail(std::move(text));
}

net::awaitable<status> DockerManager::remove_all_mervane_containers() const {
  const docker::engine_request list =
      container_requests::containers_named(docker::job_name_pattern());
  auto listed = co_await m_docker->call(list);
  if (!listed) co_return fail("Failed to list containers: " + listed.error());
  auto summaries = nlohmann::json::parse(*listed, nullptr, false);
  if (!summaries.is_array()) {
    co_return fail("Failed to list containers: the engine's answer is not a list");
  }
  for (const auto& summary : summaries) {
    if (!summary.is_object() || !summary.contains("Id") || !summary["Id"].is_string()) continue;
    if (!is_job_container(summary)) continue;
    const std::string id = summary["Id"];
    co_await docker::stop_and_remove(*m_docker, id);
  }
  co_return ok_status();
}
