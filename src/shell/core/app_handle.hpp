// The running application as commands and plug-ins reach it: its windows,
// its shared state, its app events, the main thread and the worker pool.
// The pool is the application's own and ends before the rest of it, so that
// work still suspended at the end settles while the application lives.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/thread_pool.hpp>

#include "shell/core/event_hub.hpp"
#include "shell/core/main_thread.hpp"
#include "shell/core/one_shot_bytes.hpp"
#include "shell/core/state_registry.hpp"
#include "shell/core/window.hpp"

namespace shell {

class app_handle {
 public:
  app_handle(std::shared_ptr<main_thread> main, std::size_t worker_threads);
  ~app_handle();
  app_handle(const app_handle&) = delete;
  app_handle& operator=(const app_handle&) = delete;

  // Any thread.
  main_thread& main() const { return *m_main; }
  // Any thread. A share of the main thread, for answers that may come late.
  std::shared_ptr<main_thread> main_handle() const { return m_main; }
  // Any thread, until finish_work. The executor of the asynchronous run
  // time's worker pool.
  const boost::asio::any_io_executor& workers() const { return m_workers; }

  // Waits until the pool has no work left (tests and tools).
  void join_work();
  // Main thread, once the event loop has ended; the destructor does it too.
  // Stops the workers, asks the blocking calls still running to abort and
  // waits up to `abort_wait` for them, joins the workers, then destroys
  // the work still suspended: its calls settle now, while the application
  // lives. Answers how many blocking calls had not ended by then; each is
  // left to end on its own thread, its value dropped.
  std::size_t finish_work(std::chrono::milliseconds abort_wait = default_abort_wait);
  static constexpr std::chrono::milliseconds default_abort_wait{1000};

  // Shared state is registered during start-up, before any command runs, and
  // only read afterwards.
  state_registry& state() { return m_state; }
  template <class T>
  T& state() const {
    return m_state.get<T>();
  }

  // Any thread.
  void add_window(std::shared_ptr<window> w);
  void remove_window(std::string_view label);
  // The window with that label, or nullptr.
  std::shared_ptr<window> get_window(std::string_view label) const;

  // Set once while the application is built: how the event loop is ended.
  void set_exit_handler(std::function<void(int)> handler) { m_exit = std::move(handler); }
  // Main thread. Ends the event loop, and with it the process, with `code`.
  void exit(int code) const {
    if (m_exit) m_exit(code);
  }

  event_hub& events() { return m_events; }
  // Any thread. Bytes waiting for a page to read them once (the asset
  // scheme serves them).
  one_shot_bytes& handoffs() { return m_handoffs; }
  // Any thread. Delivers the event to the page of every window that listens
  // for it; `payload_json` must be one JSON value.
  void emit(std::string_view event, std::string_view payload_json);

 private:
  std::shared_ptr<main_thread> m_main;
  std::optional<boost::asio::thread_pool> m_pool;
  boost::asio::any_io_executor m_workers;
  state_registry m_state;
  event_hub m_events;
  one_shot_bytes m_handoffs;
  std::function<void(int)> m_exit;
  mutable std::shared_mutex m_windows_mutex;
  std::vector<std::shared_ptr<window>> m_windows;
};

}  // namespace shell
