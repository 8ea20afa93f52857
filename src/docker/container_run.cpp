// DockerManager::run_container: create, start and attach a job container,
// then await its monitoring task.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include "app_util/push.hpp"
#include "docker/docker_manager.hpp"
#include "docker/engine/container_output.hpp"
#include "docker/engine/engine_target.hpp"
#include "docker/engine/stop_and_remove.hpp"
#include "shell/core/json_text.hpp"
#include "system_info/nvidia_flag.hpp"

namespace net = boost::asio;
namespace http = boost::beast::http;

namespace {

std::string initializing_line(std::string_view step, const std::string& name) {
  // The name comes from the page (a job id of the network): it is escaped, so
  // it can neither break the line nor add members such as "status".
  return R"({"status": "initializing","message": )" +
         shell::quote_json_string(std::string(step) + " container " + name) + "}";
}

std::string create_body(const std::string& image,
                        const std::optional<std::vector<std::string>>& env, bool with_gpu) {
  nlohmann::ordered_json body;
  body["Image"] = image;
  if (env) body["Env"] = *env;
  if (with_gpu) {
    nlohmann::ordered_json request;
    request["Driver"] = "nvidia";
    request["DeviceIDs"] = {"0"};
    request["Capabilities"] = nlohmann::ordered_json::array({{"gpu"}});
    body["HostConfig"]["DeviceRequests"] = nlohmann::ordered_json::array({request});
  }
  return body.dump();
}

// The result line, or the failure. (co_spawn hands back a value it can make
// empty first: the optional.)
net::awaitable<std::optional<result<std::string>>> run_on_strand(
    shell::app_handle& app, docker::running_jobs& jobs,
    const std::shared_ptr<docker::engine_client>& docker, const std::string& image,
    const std::string& name, const std::optional<std::vector<std::string>>& env, bool disable_gpu,
    const docker::monitor_limits& limits) {
  bool with_gpu = !disable_gpu && is_nvidia().value_or(false);

  docker::running_job job(jobs);
  app_util::push_docker_log(app, initializing_line("Creating", name));
  docker::engine_request create{
      .method = http::verb::post,
      .target = "/containers/create" + docker::query({{"name", name}, {"platform", "linux/amd64"}}),
      .json_body = create_body(image, env, with_gpu)};
  auto created = co_await docker->call(create);
  if (!created) co_return fail("Failed to create container: " + created.error());
  auto record = nlohmann::json::parse(*created, nullptr, false);
  if (!record.is_object() || !record.contains("Id") || !record["Id"].is_string()) {
    co_return fail("Failed to create container: the engine's answer has no Id");
  }
  const std::string id = record["Id"];
  if (!job.created(id)) {
    // The quit began while the engine created it: nothing will watch it, so
    // it is removed at once (force: it has not been started).
    co_await docker::remove_container(*docker, id, true);
    co_return fail("Failed to create container: the application is quitting");
  }
  const std::string container_path = "/containers/" + docker::path_segment(id);

  app_util::push_docker_log(app, initializing_line("Starting", name));
  // The attachment is opened before the start: the engine joins it to the
  // container's streams before it answers the upgrade, so the stream holds
  // every line from the first. The log is not replayed on top of it
  // ("logs"): the engine reads the log only once the upgrade is answered, so
  // on a busy engine a line the container wrote meanwhile would come twice,
  // from the log and from the stream.
  docker::engine_request attach{.method = http::verb::post,
                                .target = container_path + "/attach" +
                                          docker::query({{"stdin", "false"},
                                                         {"stdout", "true"},
                                                         {"stderr", "true"},
                                                         {"stream", "true"},
                                                         {"logs", "false"},
                                                         {"detachKeys", "ctrl-c"}})};
  auto attached = co_await docker->upgrade(attach);
  if (!attached) co_return fail("Failed to attach to container: " + attached.error());
  docker::engine_request start{.method = http::verb::post, .target = container_path + "/start"};
  auto started = co_await docker->call(start);
  if (!started) {
    attached->stream.close();
    co_return fail("Failed to start container: " + started.error());
  }
  app_util::push_docker_log(app, initializing_line("Attaching to", name));

  auto executor = co_await net::this_coro::executor;
  auto output = docker::container_output::start(executor, std::move(attached->stream),
                                                std::move(attached->buffered));
  std::string line = co_await net::co_spawn(
      executor, docker::monitor_container(app, id, *output, docker, limits), net::use_awaitable);
  output->close();
  if (line.empty()) co_return fail("No output found, did Docker run successfully?");
  co_return std::move(line);
}

}  // namespace

net::awaitable<result<std::string>> DockerManager::run_container(
    shell::app_handle& app, const std::string& image, const std::string& name,
    const std::optional<std::vector<std::string>>& env, bool disable_gpu,
    const docker::monitor_limits& limits) const {
  // The attach reader, the monitor and their channel share one strand.
  auto strand = net::make_strand(app.workers());
  std::optional<result<std::string>> outcome = co_await net::co_spawn(
      strand, run_on_strand(app, *m_jobs, m_docker, image, name, env, disable_gpu, limits),
      net::use_awaitable);
  co_return std::move(*outcome);
}
