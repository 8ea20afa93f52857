#include "shell/core/script_queue.hpp"

namespace shell {

script_queue::script_queue(main_thread& main, evaluate_fn evaluate)
    : m_main(main), m_evaluate(std::move(evaluate)) {}

void script_queue::push(std::string script) {
  bool post = false;
  {
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(script));
    if (!m_busy) {
      m_busy = true;
      post = true;
    }
  }
  if (post) m_main.post([this] { drain(); });
}

void script_queue::drain() {
  std::vector<std::string> batch;
  {
    std::lock_guard lock(m_mutex);
    if (m_pending.empty()) {
      m_busy = false;
      return;
    }
    if (m_pending.size() <= max_batch) {
      batch.swap(m_pending);
    } else {
      auto end = m_pending.begin() + max_batch;
      batch.assign(std::make_move_iterator(m_pending.begin()), std::make_move_iterator(end));
      m_pending.erase(m_pending.begin(), end);
    }
  }
  m_evaluate(batch, [this] { m_main.post([this] { drain(); }); });
}

}  // namespace shell
