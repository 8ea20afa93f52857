#include "transfer/abort_signal.hpp"

namespace transfer {

void abort_signal::request() {
  std::lock_guard lock(m_mutex);
  if (m_requested.exchange(true, std::memory_order_acq_rel)) return;
  if (m_wake) m_wake();
}

void abort_signal::set_waker(std::function<void()> wake) {
  std::lock_guard lock(m_mutex);
  m_wake = std::move(wake);
  if (requested() && m_wake) m_wake();
}

void abort_signal::clear_waker() {
  std::lock_guard lock(m_mutex);
  m_wake = nullptr;
}

}  // namespace transfer
