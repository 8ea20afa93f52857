// The messages between the page's bridge script and the shell.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "result.hpp"

namespace shell {

// What the bridge script posts for one call:
// {"token": "...", "cmd": "name", "args": {...}} or, for a bytes payload,
// {"token": "...", "cmd": "name", "bytes": true}.
struct ipc_request {
  std::string token;
  std::string command;
  nlohmann::json args;
  bool bytes_payload = false;
};

result<ipc_request> parse_ipc_message(std::string_view text);

// The reply envelope the bridge script turns into a settled promise:
// {"ok": <value>} resolves with the value, {"err": "text"} rejects with the
// plain text.
std::string ipc_reply(bool ok, std::string_view payload);

// The script placed at document start in the top frame of every page served
// from the asset origin: `window.__zeva_ipc` with invoke, the app-event
// listeners and the native side's entry points. `token` proves to the shell
// that a message comes from this script.
std::string bridge_script(std::string_view token, std::string_view handler_name);

}  // namespace shell
