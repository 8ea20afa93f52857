// A bound on the wait for each byte of a run of reads on a stream, with one
// timer for the whole run: a read that brings bytes only notes the time, and
// the timer, when it comes due, waits again from the last byte or closes the
// stream. (The stream's own time limit sets and clears a timer for every
// read, a wake-up of the workers each time.)
#pragma once

#include <chrono>
#include <memory>

#include <boost/asio/steady_timer.hpp>

namespace docker {

template <class Stream>
class idle_watchdog {
 public:
  // Starts at once. Make it, and call its members, on the stream's
  // executor (a strand), where its timer completes too.
  idle_watchdog(Stream& stream, std::chrono::nanoseconds limit)
      : m_state(std::make_shared<state>(stream, limit)) {
    wait(m_state);
  }
  // Stops; the stream is not touched after this.
  ~idle_watchdog() {
    m_state->stream = nullptr;
    m_state->timer.cancel();
  }
  idle_watchdog(const idle_watchdog&) = delete;
  idle_watchdog& operator=(const idle_watchdog&) = delete;

  // Bytes came: the wait starts again.
  void progressed() { m_state->last = clock::now(); }
  // No byte came within the limit, and the stream was closed.
  bool fired() const { return m_state->fired; }

 private:
  using clock = std::chrono::steady_clock;

  // Shared with the timer's handler, which may run after the watchdog has
  // stopped.
  struct state {
    state(Stream& s, std::chrono::nanoseconds l)
        : stream(&s), limit(l), last(clock::now()), timer(s.get_executor()) {}
    Stream* stream;
    std::chrono::nanoseconds limit;
    clock::time_point last;
    bool fired = false;
    boost::asio::steady_timer timer;
  };

  static void wait(const std::shared_ptr<state>& s) {
    s->timer.expires_at(s->last + std::chrono::duration_cast<clock::duration>(s->limit));
    s->timer.async_wait([s](boost::system::error_code ec) {
      if (!s->stream || ec) return;
      if (clock::now() - s->last < s->limit) return wait(s);
      s->fired = true;
      s->stream->close();
    });
  }

  std::shared_ptr<state> m_state;
};

}  // namespace docker
