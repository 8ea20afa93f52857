// One call of the page: a command name, its argument object and the answer
// channel, which settles exactly once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/core/json_text.hpp"

namespace shell {

// Settles a page call. Copies share one answer: the first resolve or reject
// wins, later ones are ignored, and when the last copy goes away unsettled
// the call is rejected, so no promise in the page is left hanging.
class responder {
 public:
  // Called once, from any thread, with (true, JSON text) or (false, error text).
  using settle_fn = std::function<void(bool ok, std::string payload)>;

  responder() = default;
  responder(std::string command, settle_fn settle);

  void resolve(json_text value) const;
  void reject(std::string error) const;
  bool settled() const;

 private:
  struct channel;
  std::shared_ptr<channel> m_channel;
};

struct invocation {
  std::string command;
  // The argument object as the page sent it (an object, or null for none).
  nlohmann::json args;
  // The page sent raw bytes instead of an argument object.
  bool bytes_payload = false;
  // The label of the window whose page made the call.
  std::string window_label;
  responder reply;
};

}  // namespace shell
