#include "shell/core/script_queue.hpp"

namespace shell {

script_queue::script_queue(main_thread& main, evaluate_fn evaluate)
    : m_main(main), m_evaluate(std::move(evaluate)) {}

void script_queue::push(std::string script) {
  bool post = false;
  {
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(script));
    if (!m_drain_posted) {
      m_drain_posted = true;
      post = true;
    }
  }
  if (post) m_main.post([this] { drain(); });
}

void script_queue::drain() {
  std::vector<std::string> batch;
  {
    std::lock_guard lock(m_mutex);
    batch.swap(m_pending);
    m_drain_posted = false;
  }
  for (const auto& script : batch) m_evaluate(script);
}

}  // namespace shell
