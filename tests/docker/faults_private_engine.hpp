// A Docker engine of one test process alone, beside the shared test engine,
// so that killing or freezing it disturbs no other test.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "docker_test_env.hpp"

namespace docker_faults {

class private_engine {
 public:
  // Starts the engine; the docker tool (DOCKER_HOST) names it from then on.
  private_engine()
      : m_shared_host(std::getenv("DOCKER_HOST")), m_folder(folder_beside(m_shared_host)) {
    auto started = fixture("start");
    m_started = started.exit_status == 0;
    m_start_output = started.output;
    setenv("DOCKER_HOST", host().c_str(), 1);
  }
  ~private_engine() {
    fixture("stop");
    setenv("DOCKER_HOST", m_shared_host.c_str(), 1);
  }
  private_engine(const private_engine&) = delete;
  private_engine& operator=(const private_engine&) = delete;

  bool started() const { return m_started; }
  // What the start script wrote: the engine's log when it did not start.
  const std::string& start_output() const { return m_start_output; }
  const std::string& folder() const { return m_folder; }
  std::string host() const { return "unix://" + m_folder + "/docker.sock"; }

  // The running dockerd's process id; 0 when unknown.
  pid_t pid() const {
    pid_t engine = 0;
    std::ifstream(m_folder + "/launcher.pid") >> engine;
    return engine;
  }

  void kill_now() const { signal(SIGKILL); }
  void freeze() const { signal(SIGSTOP); }
  void thaw() const { signal(SIGCONT); }

  // Starts it again on its state after a kill; true once it answers.
  bool resume() const { return fixture("resume").exit_status == 0; }

  // Bytes the engine has written so far (all its threads, all descriptors).
  std::uint64_t bytes_written() const {
    std::ifstream io("/proc/" + std::to_string(pid()) + "/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
      if (key == "wchar:") return value;
    }
    return 0;
  }

 private:
  static std::string folder_beside(const std::string& shared_host) {
    std::string folder = shared_host.substr(std::string("unix://").size());
    folder = folder.substr(0, folder.rfind('/'));
    static int made = 0;
    return folder + "-faults-" + std::to_string(getpid()) + "-" + std::to_string(++made);
  }

  docker_test::shell_result fixture(const std::string& action) const {
    return docker_test::run_shell("sh " + docker_test::scripts_dir() + "/dockerd_fixture.sh " +
                                  action + " " + docker_test::shell_word(m_folder) + " 2>&1");
  }

  void signal(int number) const {
    if (pid_t engine = pid(); engine > 0) ::kill(engine, number);
  }

  std::string m_shared_host;
  std::string m_folder;
  bool m_started = false;
  std::string m_start_output;
};

}  // namespace docker_faults
