#include "shell/core/app_handle.hpp"

#include <algorithm>
#include <mutex>

#include "shell/core/json_text.hpp"
#include "transfer/blocking_call.hpp"

namespace shell {

app_handle::app_handle(std::shared_ptr<main_thread> main, std::size_t worker_threads)
    : m_main(std::move(main)),
      m_pool(std::in_place, worker_threads),
      m_workers(m_pool->get_executor()) {}

app_handle::~app_handle() { finish_work(); }

void app_handle::join_work() {
  if (m_pool) m_pool->join();
}

std::size_t app_handle::finish_work(std::chrono::milliseconds abort_wait) {
  if (!m_pool) return 0;
  // No more work runs: what the aborted calls answer is queued and destroyed
  // with the rest.
  m_pool->stop();
  const std::size_t loose =
      boost::asio::use_service<transfer::blocking_calls>(*m_pool).end_all(abort_wait);
  // The pool's destructor stops, joins and shuts its services down, the
  // blocking calls among them (all ended or cut loose by now), before its
  // scheduler.
  m_pool.reset();
  return loose;
}

void app_handle::add_window(std::shared_ptr<window> w) {
  std::unique_lock lock(m_windows_mutex);
  m_windows.push_back(std::move(w));
}

void app_handle::remove_window(std::string_view label) {
  std::unique_lock lock(m_windows_mutex);
  std::erase_if(m_windows, [&](const auto& w) { return w->label() == label; });
}

std::shared_ptr<window> app_handle::get_window(std::string_view label) const {
  std::shared_lock lock(m_windows_mutex);
  auto it = std::find_if(m_windows.begin(), m_windows.end(),
                         [&](const auto& w) { return w->label() == label; });
  return it == m_windows.end() ? nullptr : *it;
}

void app_handle::emit(std::string_view event, std::string_view payload_json) {
  for (const auto& label : m_events.listening_windows(event)) {
    if (auto w = get_window(label)) {
      std::string script = "window.__zeva_ipc && window.__zeva_ipc.emit(";
      script += quote_json_string(event);
      script += ',';
      script += payload_json;
      script += ')';
      w->eval(std::move(script));
    }
  }
}

}  // namespace shell
