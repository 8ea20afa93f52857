#include "shell/core/invocation.hpp"

#include <atomic>

namespace shell {

struct responder::channel {
  std::string command;
  settle_fn settle;
  std::atomic<bool> done{false};

  bool claim() { return !done.exchange(true); }

  ~channel() {
    if (claim() && settle) settle(false, "command " + command + " ended without an answer");
  }
};

responder::responder(std::string command, settle_fn settle)
    : m_channel(std::make_shared<channel>()) {
  m_channel->command = std::move(command);
  m_channel->settle = std::move(settle);
}

void responder::resolve(json_text value) const {
  if (m_channel && m_channel->claim()) m_channel->settle(true, std::move(value.text));
}

void responder::reject(std::string error) const {
  if (m_channel && m_channel->claim()) m_channel->settle(false, std::move(error));
}

bool responder::settled() const { return !m_channel || m_channel->done.load(); }

}  // namespace shell
