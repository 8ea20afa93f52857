#include "docker/docker_desktop.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "app_util/push.hpp"
#include "docker/docker_desktop_platform.hpp"
#include "docker/docker_desktop_settings.hpp"
#include "docker/engine_advice.hpp"

namespace net = boost::asio;

namespace {

// A call that waits for the set-up in progress; settled with its outcome, or
// with nothing when it is to do the set-up itself.
class set_up_waiter {
 public:
  virtual ~set_up_waiter() = default;
  virtual void settle(std::optional<status> outcome) = 0;
};

template <class Handler>
class waiting_call : public set_up_waiter {
 public:
  explicit waiting_call(Handler handler) : m_handler(std::move(handler)) {}
  // On the waiting call's own executor, never inside the settling call.
  void settle(std::optional<status> outcome) override {
    auto executor = net::get_associated_executor(m_handler);
    net::post(executor, [handler = std::move(m_handler), outcome = std::move(outcome)]() mutable {
      std::move(handler)(std::move(outcome));
    });
  }

 private:
  Handler m_handler;
};

// The set-up in progress, if any, and the calls that wait for its outcome.
// One per process: there is one Docker Desktop and one settings file.
struct set_up_in_progress {
  std::mutex mutex;
  bool running = false;
  std::vector<std::unique_ptr<set_up_waiter>> waiters;
};

set_up_in_progress& current_set_up() {
  static set_up_in_progress state;
  return state;
}

// Takes the set-up on (settled with nothing) when none runs, else waits for
// the one that runs.
template <class Handler>
void join_or_take_on(Handler handler) {
  auto waiter = std::make_unique<waiting_call<Handler>>(std::move(handler));
  auto& state = current_set_up();
  std::lock_guard lock(state.mutex);
  if (state.running) {
    state.waiters.push_back(std::move(waiter));
    return;
  }
  state.running = true;
  waiter->settle(std::nullopt);
}

// Ends the set-up that this call took on, handing its outcome to every call
// that waited for it; when the call ends without an outcome (its coroutine
// destroyed), the waiters are told so.
class set_up_turn {
 public:
  set_up_turn() = default;
  set_up_turn(const set_up_turn&) = delete;
  set_up_turn& operator=(const set_up_turn&) = delete;
  ~set_up_turn() {
    if (!m_finished) finish(fail("Docker set-up did not finish"));
  }
  void finish(const status& outcome) {
    m_finished = true;
    std::vector<std::unique_ptr<set_up_waiter>> waiters;
    {
      auto& state = current_set_up();
      std::lock_guard lock(state.mutex);
      state.running = false;
      waiters.swap(state.waiters);
    }
    for (auto& waiter : waiters) waiter->settle(outcome);
  }

 private:
  bool m_finished = false;
};

// What can make the engine at `host` answer after a ping that failed so:
// nothing, with the advice, when a start cannot help.
status start_after_failed_ping(const std::string& host, docker::engine_fault fault,
                               const std::string& detail) {
  if (fault == docker::engine_fault::access_denied) {
    return fail(engine_access_advice(host, engine_denial_at(host)));
  }
  if (fault == docker::engine_fault::other && !docker_desktop::install_location()) {
    return fail(engine_unreachable_advice(host, detail));
  }
  return start_docker_desktop();
}

net::awaitable<status> configure_ping_and_start(const shell::app_handle& app,
                                                const std::string& host, const engine_ping& ping) {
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
  if (auto started = start_after_failed_ping(host, answer.fault(), answer.error()); !started) {
    std::string text = "[Docker] Failed to start Docker: " + started.error();
    app_util::push_docker_log(app, text, app_util::line_kind::kept);
    co_return fail(std::move(text));
  }
  app_util::push_docker_log(app, "[Docker] Docker started successfully.");
  co_return ok_status();
}

}  // namespace

bool docker_is_docker_desktop_installed() {
  return docker_desktop::install_location().has_value() || docker_desktop::engine_installed();
}

status start_docker_desktop() {
  auto location = docker_desktop::install_location();
  if (!location) {
    if (docker_desktop::engine_installed()) return fail(docker_engine_not_running);
    return fail("Docker Desktop not found in registry");
  }
  if (auto started = docker_desktop::start_program(docker_desktop::program_path(*location));
      !started) {
    return fail("Failed to start Docker: " + started.error());
  }
  return ok_status();
}

net::awaitable<status> docker_config_and_start(const shell::app_handle& app,
                                               const std::string& host, const engine_ping& ping) {
  auto waited =
      co_await net::async_initiate<decltype(net::use_awaitable), void(std::optional<status>)>(
          [](auto handler) { join_or_take_on(std::move(handler)); }, net::use_awaitable);
  if (waited) co_return std::move(*waited);
  set_up_turn turn;
  auto outcome = co_await configure_ping_and_start(app, host, ping);
  turn.finish(outcome);
  co_return outcome;
}
