#include "docker/container_monitor.hpp"

#include "utf8_lossy.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include "app_util/push.hpp"
#include "docker/engine/duration_text.hpp"
#include "docker/engine/engine_target.hpp"
#include "docker/output_lines.hpp"

namespace docker {

namespace net = boost::asio;
using clock_type = std::chrono::steady_clock;

namespace {

enum class step { next_turn, deadline_check, inactivity_check, ending, success };

struct container_state {
  bool running = false;
  std::string status = "dead";
  std::int64_t exit_code = 0;
};

// The `State` of an inspect answer; nothing when the answer has none.
std::optional<container_state> read_state(const nlohmann::json& record) {
  if (!record.is_object() || !record.contains("State") || !record["State"].is_object()) {
    return std::nullopt;
  }
  const auto& state = record["State"];
  container_state out;
  if (state.contains("Running") && state["Running"].is_boolean()) out.running = state["Running"];
  if (state.contains("Status") && state["Status"].is_string()) out.status = state["Status"];
  if (state.contains("ExitCode") && state["ExitCode"].is_number_integer()) {
    out.exit_code = state["ExitCode"];
  }
  return out;
}

class monitor {
 public:
  monitor(shell::app_handle& app, const std::string& id, container_output& output,
          const std::shared_ptr<engine_client>& docker, const monitor_limits& limits)
      : m_app(app), m_id(id), m_output(output), m_docker(docker), m_limits(limits) {}

  net::awaitable<std::string> run() {
    m_deadline = clock_type::now() + m_limits.deadline;
    m_last_activity = clock_type::now();
    push("Starting container monitoring task");
    for (;;) {
      step next = co_await turn();
      if (next == step::deadline_check) next = deadline_check();
      if (next == step::success) co_return std::move(m_output_json);
      if (next == step::ending) break;
    }
    if (take_unfinished_lines()) co_return std::move(m_output_json);
    push("Exiting monitoring loop. Output JSON empty: " +
         std::string(m_output_json.empty() ? "true" : "false"));
    co_return m_output_json;
  }

 private:
  void push(std::string_view line) { app_util::push_docker_log(m_app, line); }
  // A failure, or the result: never left out when the page falls behind.
  void push_kept(std::string_view line) {
    app_util::push_docker_log(m_app, line, app_util::line_kind::kept);
  }

  std::chrono::nanoseconds idle() const { return clock_type::now() - m_last_activity; }

  net::awaitable<step> turn() {
    ++m_iteration;
    auto now = clock_type::now();
    std::chrono::nanoseconds remaining =
        now >= m_deadline ? std::chrono::nanoseconds::zero() : m_deadline - now;
    push("Loop iteration #" + std::to_string(m_iteration) + ": Time remaining: " +
         duration_text(remaining) + ", Last activity: " + duration_text(idle()) + " ago");

    // An item read ahead, or one already waiting, decides the turn before
    // any timer could fire; a deadline already past decides it first.
    if (remaining == std::chrono::nanoseconds::zero()) co_return deadline_fired();
    if (!m_pending) {
      m_output.items().try_receive([this](boost::system::error_code ec, output_item item) {
        if (!ec) m_pending = std::move(item);
      });
    }
    if (m_pending) co_return handle_item();

    auto executor = co_await net::this_coro::executor;
    net::steady_timer deadline_timer(executor, remaining);
    net::steady_timer status_timer(executor, m_limits.status_check);
    auto group = net::experimental::make_parallel_group(
        deadline_timer.async_wait(net::deferred), status_timer.async_wait(net::deferred),
        m_output.items().async_receive(net::deferred));
    auto [order, deadline_ec, status_ec, item_ec, item] =
        co_await group.async_wait(net::experimental::wait_for_one(), net::use_awaitable);
    // A receive that completed while losing the race keeps its item for the
    // next turn.
    if (!item_ec) m_pending = std::move(item);
    if (order[0] == 0 && !deadline_ec) co_return deadline_fired();
    if (order[0] == 1 && !status_ec) co_return co_await status_check();
    if (m_pending) co_return handle_item();
    // The channel closed under us: the output is gone.
    co_return output_ended();
  }

  step deadline_fired() {
    push("Global timeout reached - operation timed out after " + limit_text(m_limits.deadline));
    return step::ending;
  }

  step output_ended() {
    push("No more log output available from container");
    return step::ending;
  }

  net::awaitable<step> status_check() {
    push("Periodic container status check triggered");
    engine_request inspect{.target = "/containers/" + path_segment(m_id) + "/json"};
    auto answer = co_await m_docker->call(inspect);
    if (!answer) {
      push_kept("Failed to inspect container: " + answer.error());
      co_return step::ending;
    }
    auto record = nlohmann::json::parse(*answer, nullptr, false);
    if (record.is_discarded()) {
      push_kept("Failed to inspect container: the engine's answer is not JSON");
      co_return step::ending;
    }
    auto state = read_state(record);
    if (!state) {
      push("Container state information not available");
    } else {
      push("Container state - Running: " + std::string(state->running ? "true" : "false") +
           ", Status: " + state->status + ", Exit code: " + std::to_string(state->exit_code));
      if (!state->running) {
        push("Container stopped running with exit code: " + std::to_string(state->exit_code));
        co_return step::ending;
      }
    }
    co_return inactivity_check();
  }

  step inactivity_check() {
    auto silent = idle();
    push("Checking inactivity: " + duration_text(silent) + " elapsed since last activity");
    if (silent > m_limits.inactivity) {
      push("Operation appears stuck - no activity for " + duration_text(silent));
      return step::ending;
    }
    return step::deadline_check;
  }

  step handle_item() {
    output_item item = std::move(*m_pending);
    m_pending.reset();
    push("Reading container log output");
    switch (item.what) {
      case output_item::kind::end:
        return output_ended();
      case output_item::kind::error:
        push_kept("Error: " + item.bytes);
        return step::deadline_check;
      case output_item::kind::chunk:
        break;
    }
    auto now = clock_type::now();
    auto silent = now - m_last_activity;
    m_last_activity = now;
    push("Log received after " + duration_text(silent) + " of inactivity");
    const auto pieces = 1 + std::count(item.bytes.begin(), item.bytes.end(), '\n');
    push("Processing " + std::to_string(pieces) + " lines from container output");
    // A line that the previous chunk of the same stream left unfinished goes
    // on at this chunk's start: a job's buffered output reaches the engine in
    // writes that cut lines, and the other stream's lines come in between.
    unfinished_line& rest = m_unfinished[item.stream % m_unfinished.size()];
    std::string_view bytes(item.bytes);
    const std::size_t last_feed = bytes.rfind('\n');
    if (last_feed != std::string_view::npos) {
      rest.bytes += bytes.substr(0, last_feed);
      const std::string text = utf8_lossy(std::move(rest.bytes));
      rest = {};
      for (std::string_view line : split_at_line_feeds(text)) {
        if (take_line(line)) return step::success;
      }
      bytes.remove_prefix(last_feed + 1);
    }
    // A job may print its result line without a line feed and go on running:
    // a whole result line is taken at once. A job that never ends its line
    // is read in pieces of the longest line.
    if ((grow_line(rest, bytes) || rest.bytes.size() >= m_limits.longest_line) &&
        take_unfinished_line(rest)) {
      return step::success;
    }
    return step::deadline_check;
  }

  // Pushes a non-empty line and tests it; true when it is the result.
  bool take_line(std::string_view line) {
    if (line.empty()) return false;
    if (!is_success_line(line)) {
      push(line);
      return false;
    }
    push_kept(line);
    push("SUCCESS pattern detected in output, returning result");
    m_output_json = std::string(line);
    return true;
  }

  // A rest that no line feed closed, taken as a line of its own.
  bool take_unfinished_line(unfinished_line& unfinished) {
    const std::string line = utf8_lossy(std::move(unfinished.bytes));
    unfinished = {};
    return take_line(line);
  }

  // At an ending, a last line that no line feed closed still counts.
  bool take_unfinished_lines() {
    for (auto& unfinished : m_unfinished) {
      if (take_unfinished_line(unfinished)) return true;
    }
    return false;
  }

  step deadline_check() {
    if (clock_type::now() < m_deadline) return step::next_turn;
    push("Deadline check after select - operation timed out after " +
         limit_text(m_limits.deadline));
    return step::ending;
  }

  shell::app_handle& m_app;
  const std::string& m_id;
  container_output& m_output;
  const std::shared_ptr<engine_client>& m_docker;
  const monitor_limits& m_limits;

  std::string m_output_json;
  clock_type::time_point m_deadline;
  clock_type::time_point m_last_activity;
  std::uint32_t m_iteration = 0;
  std::optional<output_item> m_pending;
  // The raw bytes after the latest line feed, by stream kind.
  std::array<unfinished_line, 4> m_unfinished;
};

}  // namespace

net::awaitable<std::string> monitor_container(shell::app_handle& app,
                                              const std::string& container_id,
                                              container_output& output,
                                              const std::shared_ptr<engine_client>& docker,
                                              const monitor_limits& limits) {
  monitor watch(app, container_id, output, docker, limits);
  co_return co_await watch.run();
}

}  // namespace docker
