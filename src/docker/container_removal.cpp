// DockerManager::remove_container and remove_all_mervane_containers.
#include <algorithm>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "app_util/push.hpp"
#include "docker/docker_manager.hpp"
#include "docker/engine_target.hpp"

namespace net = boost::asio;
namespace http = boost::beast::http;

namespace {

constexpr std::string_view job_name_prefix = "/mervane-";

// Whether the engine's summary names a job container. The engine's name
// filter is an unanchored pattern, so its list may hold other containers.
bool is_job_container(const nlohmann::json& summary) {
  if (!summary.contains("Names") || !summary["Names"].is_array()) return false;
  for (const auto& name : summary["Names"]) {
    if (name.is_string() && name.get_ref<const std::string&>().starts_with(job_name_prefix)) {
      return true;
    }
  }
  return false;
}

}  // namespace

net::awaitable<status> DockerManager::stop_and_remove(const std::string& container) const {
  const std::string path = "/containers/" + docker::path_segment(container);
  docker::engine_request stop{.method = http::verb::post, .target = path + "/stop"};
  co_await m_docker->call(stop);
  docker::engine_request remove{.method = http::verb::delete_, .target = path};
  auto removed = co_await m_docker->call(remove);
  if (!removed) co_return std::move(removed).take_failure();
  co_return ok_status();
}

net::awaitable<void> DockerManager::stop_and_remove_at_quit(std::string container, std::chrono::seconds grace) const {
  const std::string path = "/containers/" + docker::path_segment(container);
  docker::engine_request stop{.method = http::verb::post,
                              .target = path + "/stop" + docker::query({{"t", std::to_string(grace.count())}})};
  co_await m_docker->call(stop);
  docker::engine_request remove{.method = http::verb::delete_, .target = path};
  co_await m_docker->call(remove);
}

bool DockerManager::stop_jobs_at_quit(std::chrono::milliseconds bound) const {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  const auto grace = std::max(std::chrono::seconds(0), std::chrono::floor<std::chrono::seconds>(bound) -
                                                           std::chrono::seconds(2));
  // The quitting thread waits for these requests itself: the page that would
  // remove the containers is gone.
  net::io_context io;
  const std::vector<std::string> ids = m_jobs->close();
  for (const auto& id : ids) {
    net::co_spawn(io, stop_and_remove_at_quit(id, grace), net::detached);
  }
  io.run_until(deadline);
  // The runs end as their containers' output ends.
  return m_jobs->wait_idle(deadline);
}

net::awaitable<status> DockerManager::remove_container(shell::app_handle& app,
                                                       const std::string& container) const {
  auto removed = co_await stop_and_remove(container);
  if (removed) co_return ok_status();
  std::string text = "Failed to remove container " + container + ": " + removed.error();
  app_util::push_docker_log(app, text, app_util::line_kind::kept);
  co_return fail(std::move(text));
}

net::awaitable<status> DockerManager::remove_all_mervane_containers() const {
  docker::engine_request list{
      .target = "/containers/json" +
                docker::query({{"all", "true"}, {"size", "false"}, {"filters", R"({"name":["mervane*"]})"}})};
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
    co_await stop_and_remove(id);
  }
  co_return ok_status();
}
