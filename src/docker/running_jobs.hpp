// The job containers of the runs still in progress, so that a quit can stop
// and remove them: a job left running would keep the GPU until the next
// start's clean-up.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace docker {

class running_jobs {
 public:
  // A run begins (before its create request); answers its ticket.
  std::uint64_t begin();
  // The run's container was created. False once the quit has begun: the
  // quit did not see it, so the run stops and removes it itself.
  bool created(std::uint64_t ticket, const std::string& id);
  // The run has ended, however it ended.
  void end(std::uint64_t ticket);

  // The quit: from now on created() answers false. Answers the containers
  // created so far by the runs still in progress.
  std::vector<std::string> close();
  // Waits until no run is in progress or `deadline` has passed; answers
  // whether none is.
  bool wait_idle(std::chrono::steady_clock::time_point deadline);

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::uint64_t m_next = 0;
  std::map<std::uint64_t, std::optional<std::string>> m_runs;  // ticket -> container id
  bool m_closed = false;
};

// Ends the run of `ticket` when it goes out of scope, also when the run's
// coroutine is destroyed without finishing.
class running_job {
 public:
  explicit running_job(running_jobs& jobs) : m_jobs(jobs), m_ticket(jobs.begin()) {}
  ~running_job() { m_jobs.end(m_ticket); }
  running_job(const running_job&) = delete;
  running_job& operator=(const running_job&) = delete;
  bool created(const std::string& id) { return m_jobs.created(m_ticket, id); }

 private:
  running_jobs& m_jobs;
  std::uint64_t m_ticket;
};

}  // namespace docker
