// How the quit reaches a blocking call in progress: a flag the call can read
// and a way to wake it from whatever it waits on.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace transfer {

class abort_signal {
 public:
  abort_signal() = default;
  abort_signal(const abort_signal&) = delete;
  abort_signal& operator=(const abort_signal&) = delete;

  // Any thread. Whether the call has been asked to end.
  bool requested() const { return m_requested.load(std::memory_order_acquire); }

  // Any thread. Asks the call to end and wakes it; later requests do nothing.
  void request();

  // While a waker is set, a request runs it (on the requesting thread); it
  // runs at once when the request came first. Set and cleared by the call's
  // own thread; clear() returns once no request runs the waker any more.
  void set_waker(std::function<void()> wake);
  void clear_waker();

 private:
  std::mutex m_mutex;
  std::atomic<bool> m_requested{false};
  std::function<void()> m_wake;
};

// Sets the waker for a scope.
class waker_scope {
 public:
  waker_scope(abort_signal& signal, std::function<void()> wake) : m_signal(signal) {
    m_signal.set_waker(std::move(wake));
  }
  ~waker_scope() { m_signal.clear_waker(); }
  waker_scope(const waker_scope&) = delete;
  waker_scope& operator=(const waker_scope&) = delete;

 private:
  abort_signal& m_signal;
};

}  // namespace transfer
