// Times docker_pull_image through the command table against `docker pull` of
// the same reference, alternating, the image removed before every pull.
//   images_pull_bench REFERENCE [ROUNDS]
// Uses the engine that DOCKER_HOST names.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "docker/docker_manager.hpp"
#include "docker/image_commands.hpp"
#include "test_app.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

int run(const std::string& command) { return std::system(command.c_str()); }

void remove_local(const std::string& reference) {
  run("docker rmi -f " + reference + " >/dev/null 2>&1");
  run("docker image prune -f >/dev/null 2>&1");
}

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct pull_check {
  std::size_t records = 0;
  bool finished = false;  // the engine's closing status arrived
  bool ok = true;         // every push was a record of this pull
};

pull_check check_pushes(const std::vector<std::string>& scripts, const std::string& reference) {
  const std::string head = "handleDockerPullingLogs && handleDockerPullingLogs(";
  pull_check check;
  for (const auto& script : scripts) {
    auto record = nlohmann::json::parse(script.substr(head.size(), script.size() - head.size() - 1),
                                        nullptr, false);
    if (!record.is_object() || record.value("imageName", "") != reference) {
      check.ok = false;
      continue;
    }
    ++check.records;
    if (record.value("status", "").starts_with("Status: Downloaded newer image for ")) {
      check.finished = true;
    }
  }
  return check;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: images_pull_bench REFERENCE [ROUNDS]\n";
    return 2;
  }
  const std::string reference = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  auto manager = DockerManager::make();
  if (!manager) {
    std::cerr << manager.error() << "\n";
    return 1;
  }
  std::vector<double> ours, tool;
  std::size_t records = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool ours_now = (round + turn) % 2 == 0;
      remove_local(reference);
      if (ours_now) {
        test_support::test_app t;
        t.app.state().manage<DockerManager>(*manager);
        shell::command_router router;
        for (auto& row : docker_image_commands()) router.add(std::move(row));
        auto start = clock_type::now();
        auto answer =
            t.call(router, "docker_pull_image", {{"image", reference}}, std::chrono::seconds(600));
        ours.push_back(seconds_since(start));
        auto check = check_pushes(t.main_window->scripts(), reference);
        if (!answer.ok || !check.ok || !check.finished) {
          std::cerr << "pull through the command table failed: " << answer.payload << "\n";
          return 1;
        }
        records = check.records;
      } else {
        auto start = clock_type::now();
        if (run("docker pull " + reference + " >/dev/null") != 0) {
          std::cerr << "docker pull failed\n";
          return 1;
        }
        tool.push_back(seconds_since(start));
      }
    }
  }
  remove_local(reference);
  const double a = median(ours), b = median(tool);
  std::printf("rounds: %d\n", rounds);
  std::printf("docker_pull_image median: %.3f s (min %.3f, max %.3f)\n", a,
              *std::min_element(ours.begin(), ours.end()),
              *std::max_element(ours.begin(), ours.end()));
  std::printf("docker pull       median: %.3f s (min %.3f, max %.3f)\n", b,
              *std::min_element(tool.begin(), tool.end()),
              *std::max_element(tool.begin(), tool.end()));
  std::printf("ratio docker_pull_image / docker pull: %.3f\n", a / b);
  std::printf("progress records pushed in the last pull: %zu (closing status included)\n", records);
  return 0;
}
