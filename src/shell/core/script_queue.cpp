#include "shell/core/script_queue.hpp"

#include <algorithm>

namespace shell {

std::string batch_script(const script_batch& batch) {
  if (batch.calls.empty()) return batch.script;
  return calls_script(batch.calls);
}

std::string left_out_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines") +
         " left out here: they came faster than the page could show them";
}

script_queue::script_queue(main_thread& main, evaluate_fn evaluate, script_queue_limits limits)
    : m_main(main), m_evaluate(std::move(evaluate)), m_limits(limits) {}

void script_queue::push(std::string script) {
  item entry;
  entry.script = std::move(script);
  entry.is_script = true;
  add(std::move(entry));
}

void script_queue::push(task work) {
  item entry;
  entry.work = std::move(work);
  entry.is_work = true;
  add(std::move(entry));
}

void script_queue::push(page_call call) {
  item entry;
  entry.call = std::move(call);
  add(std::move(entry));
}

bool script_queue::idle() const {
  std::lock_guard lock(m_mutex);
  return !m_busy && m_pending.empty();
}

void script_queue::add(item entry) {
  bool post = false;
  {
    std::lock_guard lock(m_mutex);
    const std::size_t bytes = entry.bytes();
    if (entry.droppable()) {
      make_room(bytes);
      if (m_pending.size() + 1 > m_limits.max_items || m_bytes + bytes > m_limits.max_bytes) {
        // Only what may not be dropped waits: this line is the one left out.
        auto found = std::find_if(m_left_out.begin(), m_left_out.end(), [&](const left_out& l) {
          return l.function == entry.call.function;
        });
        if (found == m_left_out.end())
          m_left_out.push_back({entry.call.function, 1});
        else
          ++found->count;
        return;
      }
      ++m_droppable;
    }
    m_bytes += bytes;
    m_pending.push_back(std::move(entry));
    if (!m_busy) {
      m_busy = true;
      post = true;
    }
  }
  if (post) m_main.post([this] { drain(); });
}

void script_queue::make_room(std::size_t bytes) {
  auto full = [&] {
    return m_pending.size() + 1 > m_limits.max_items || m_bytes + bytes > m_limits.max_bytes;
  };
  auto at = m_pending.begin();
  while (m_droppable > 0 && full()) {
    while (!at->droppable()) ++at;
    auto found = std::find_if(m_left_out.begin(), m_left_out.end(),
                              [&](const left_out& l) { return l.function == at->call.function; });
    if (found == m_left_out.end())
      m_left_out.push_back({at->call.function, 1});
    else
      ++found->count;
    m_bytes -= at->bytes();
    --m_droppable;
    at = m_pending.erase(at);
  }
}

script_batch script_queue::take() {
  script_batch batch;
  std::size_t bytes = 0;
  for (auto& l : m_left_out) {
    batch.calls.push_back({.function = l.function,
                           .argument = left_out_text(l.count),
                           .json = false,
                           .droppable = false});
  }
  m_left_out.clear();
  while (!m_pending.empty()) {
    item& next = m_pending.front();
    if (next.is_work) {
      if (!batch.calls.empty()) break;
      batch.work = std::move(next.work);
      m_pending.pop_front();
      break;
    }
    if (next.is_script) {
      // A script goes alone, so that nothing in it can stop another.
      if (!batch.calls.empty()) break;
      batch.script = std::move(next.script);
      m_bytes -= next.bytes();
      m_pending.pop_front();
      break;
    }
    const std::size_t size = next.bytes();
    if (!batch.calls.empty() &&
        (batch.calls.size() >= m_limits.batch_items || bytes + size > m_limits.batch_bytes)) {
      break;
    }
    bytes += size;
    m_bytes -= size;
    if (next.droppable()) --m_droppable;
    batch.calls.push_back(std::move(next.call));
    m_pending.pop_front();
  }
  return batch;
}

void script_queue::drain() {
  script_batch batch;
  {
    std::lock_guard lock(m_mutex);
    if (m_pending.empty() && m_left_out.empty()) {
      m_busy = false;
      return;
    }
    batch = take();
  }
  if (batch.work) {
    batch.work();
    m_main.post([this] { drain(); });
    return;
  }
  m_evaluate(batch, [this] { m_main.post([this] { drain(); }); });
}

}  // namespace shell
