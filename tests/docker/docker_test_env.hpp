// What the Docker tests share: the test engine's client in a display-free
// app with the Docker commands routed, job images made from busybox, and
// the docker tool for checking what the engine holds.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include <gtest/gtest.h>

#include "docker/container_commands.hpp"
#include "docker/docker_manager.hpp"
#include "test_app.hpp"
#include "test_env.hpp"

namespace docker_test {

// The folder of the engine's test scripts (make_job_image.sh, dockerd_fixture.sh).
inline std::string scripts_dir() { return test_support::required_env("ZEVA_DOCKER_TEST_SCRIPTS"); }

struct shell_result {
  int exit_status = -1;
  std::string output;
};

// Runs a shell command line; its standard output and exit status.
inline shell_result run_shell(const std::string& command) {
  shell_result out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    out.output.append(buffer.data(), n);
  int raw = pclose(pipe);
  out.exit_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// A single-quoted shell word.
inline std::string shell_word(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Makes the image `name` whose command is the JSON list `command_json`,
// unless the engine holds it already.
inline void make_job_image(const std::string& name, const std::string& command_json) {
  if (run_shell("docker image inspect " + shell_word(name) + " >/dev/null 2>&1").exit_status == 0) {
    return;
  }
  auto made = run_shell("sh " + scripts_dir() + "/make_job_image.sh " + shell_word(name) + " " +
                        shell_word(command_json));
  ASSERT_EQ(made.exit_status, 0) << "could not make image " << name;
}

// Output of the docker tool against the test engine, trailing line feed cut.
inline std::string docker_tool(const std::string& arguments) {
  auto out = run_shell("docker " + arguments + " 2>/dev/null");
  while (!out.output.empty() && out.output.back() == '\n') out.output.pop_back();
  return out.output;
}

// The lines pushed to handleDockerLogs, in order: a line that arrived as a
// JSON string as its text, any other JSON value as written.
inline std::vector<std::string> pushed_lines(const test_support::recording_window& window) {
  constexpr std::string_view head = "handleDockerLogs && handleDockerLogs(";
  std::vector<std::string> lines;
  for (const auto& script : window.scripts()) {
    if (!script.starts_with(head)) continue;
    std::string argument = script.substr(head.size(), script.size() - head.size() - 1);
    auto value = nlohmann::json::parse(argument, nullptr, false);
    if (value.is_string() && !argument.empty() && argument.front() == '"') {
      lines.push_back(value.get<std::string>());
    } else {
      lines.push_back(argument);
    }
  }
  return lines;
}

// Runs a coroutine on the app's worker pool and waits for its value.
template <class T>
T await_on_pool(test_support::test_app& t, std::function<boost::asio::awaitable<T>()> body) {
  std::promise<T> done;
  auto future = done.get_future();
  boost::asio::co_spawn(
      t.app.workers(), [&]() -> boost::asio::awaitable<void> { done.set_value(co_await body()); },
      boost::asio::detached);
  return future.get();
}

// A test app whose shared state holds a DockerManager and whose router has
// the Docker commands.
struct docker_app {
  test_support::test_app t;
  shell::command_router router;

  explicit docker_app(result<std::shared_ptr<DockerManager>> manager = DockerManager::make()) {
    if (!manager) std::abort();
    t.app.state().manage<DockerManager>(*manager);
    for (auto& row : docker_container_commands()) router.add(std::move(row));
  }

  test_support::answer call(const std::string& command,
                            nlohmann::json args = nlohmann::json::object(),
                            std::chrono::seconds limit = std::chrono::seconds(60)) {
    return t.call(router, command, std::move(args), limit);
  }
  const DockerManager& manager() { return t.app.state<DockerManager>(); }
  // The bytes a download answered, read once from its one-shot path, as the
  // page reads them; nothing when the answer names no such bytes.
  std::optional<std::string> downloaded(const test_support::answer& answer) {
    if (!answer.ok) return std::nullopt;
    auto path = nlohmann::json::parse(answer.payload, nullptr, false);
    if (!path.is_string()) return std::nullopt;
    return t.app.handoffs().take(path.get<std::string>());
  }
};

}  // namespace docker_test
