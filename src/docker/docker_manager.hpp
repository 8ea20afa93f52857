// The shared handle on the local Docker Engine client. Made once at start-up,
// shared by every Docker command at once, never changed afterwards.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "docker/container_monitor.hpp"
#include "docker/engine/engine_client.hpp"
#include "docker/running_jobs.hpp"
#include "result.hpp"
#include "shell/core/app_handle.hpp"
#include "shell/core/json_text.hpp"

class DockerManager {
 public:
  explicit DockerManager(std::shared_ptr<docker::engine_client> docker,
                         std::uint64_t result_limit = default_result_limit)
      : m_docker(std::move(docker)), m_result_limit(result_limit) {}

  // The largest result file a download hands to the page, unless the
  // setting RESULT_FILE_MAX_BYTES says otherwise.
  static constexpr std::uint64_t default_result_limit = std::uint64_t{256} << 20;

  // Prepares the engine client from the environment (DOCKER_HOST,
  // DOCKER_API_VERSION, which is agreed with the engine when unset) and the
  // result limit from the settings, without contacting the engine. Fails
  // with the cause when the client cannot be prepared or the limit is not a
  // whole number of bytes.
  static result<std::shared_ptr<DockerManager>> make();
  static result<std::shared_ptr<DockerManager>> make(docker::engine_settings settings);

  // Any thread. The one client of all Docker commands; long work keeps a share.
  const std::shared_ptr<docker::engine_client>& docker() const { return m_docker; }

  // The members below are coroutines: keep their arguments alive until the
  // awaitable has finished (named variables, awaited at once).

  // The body of the engine's ping answer, or the engine client's failure.
  boost::asio::awaitable<docker::engine_result<std::string>> ping() const;

  // Creates the container (platform linux/amd64; one NVIDIA GPU unless
  // disable_gpu or no NVIDIA GPU is known), attaches to its output and error,
  // starts it, pushing the creating, starting and attaching lines in that
  // order, then awaits its monitoring task. Answers the
  // container's result line; never stops or removes the container.
  boost::asio::awaitable<result<std::string>> run_container(
      shell::app_handle& app, const std::string& image, const std::string& name,
      const std::optional<std::vector<std::string>>& env, bool disable_gpu,
      const docker::monitor_limits& limits = {}) const;

  // The data of the first member of the engine's archive of `path`, read as
  // the engine sends it. A file of more than the result limit fails with
  // "Docker error: The result file is larger than {limit} bytes" as soon as
  // that is known.
  boost::asio::awaitable<result<std::string>> download_from_container(
      const std::string& container, const std::string& path) const;

  // Stops (ignoring the outcome), then removes the container; a failed
  // removal is pushed to the page and answered.
  boost::asio::awaitable<status> remove_container(shell::app_handle& app,
                                                  const std::string& container) const;

  // Stops and removes every container named "mervane-...", running or not,
  // ignoring each failure; fails only when the list cannot be read.
  boost::asio::awaitable<status> remove_all_mervane_containers() const;

  // The quit, on the quitting thread while the worker pool still runs: stops
  // and then removes by force (a run may start its container between the
  // two) every container of a run still in progress; a run that creates its
  // container from now on removes it itself. Gives each container `bound`
  // less 2 seconds to stop before the engine kills it, and returns once the
  // runs have ended or `bound` has passed; answers whether they all ended.
  bool stop_jobs_at_quit(std::chrono::milliseconds bound) const;

 private:
  std::shared_ptr<docker::engine_client> m_docker;
  std::uint64_t m_result_limit;
  std::shared_ptr<docker::running_jobs> m_jobs = std::make_shared<docker::running_jobs>();
};
