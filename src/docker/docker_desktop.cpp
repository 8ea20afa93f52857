#include "docker/docker_desktop.hpp"

#include "app_util/push.hpp"
#include "docker/docker_desktop_platform.hpp"
#include "docker/docker_desktop_settings.hpp"

bool docker_is_docker_desktop_installed() {
  return docker_desktop::install_location().has_value() || docker_desktop::engine_installed();
}

status start_docker_desktop() {
  auto location = docker_desktop::install_location();
  if (!location) return fail("Docker Desktop not found in registry");
  if (auto started = docker_desktop::start_program(docker_desktop::program_path(*location));
      !started) {
    return fail("Failed to start Docker: " + started.error());
  }
  return ok_status();
}

boost::asio::awaitable<status> docker_config_and_start(const shell::app_handle& app,
                                                       const engine_ping& ping) {
  app_util::push_docker_log(app, "[Docker] Configuring and starting Docker...");
  auto home = docker_desktop::profile_folder();
  if (!home) co_return fail("Failed to get home directory: " + home.error());
  configure_docker_settings(*home);

  // A named answer: GCC 12 destroys class temporaries of a co_await
  // expression twice.
  auto answer = co_await ping();
  const bool running = answer.ok();
  app_util::push_docker_log(
      app, std::string("[Docker] Docker is running: ") + (running ? "true" : "false"));
  if (running) co_return ok_status();

  app_util::push_docker_log(app, "[Docker] Starting Docker...");
  if (auto started = start_docker_desktop(); !started) {
    std::string text = "[Docker] Failed to start Docker: " + started.error();
    app_util::push_docker_log(app, text, app_util::line_kind::kept);
    co_return fail(std::move(text));
  }
  app_util::push_docker_log(app, "[Docker] Docker started successfully.");
  co_return ok_status();
}
