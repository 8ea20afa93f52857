#include "shell/core/ipc_message.hpp"

#include "shell/core/json_text.hpp"
#include "utf8_lossy.hpp"

namespace shell {

result<ipc_request> parse_ipc_message(std::string_view text) {
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) return fail("the IPC message is not a JSON object");
  auto token = message.find("token");
  auto command = message.find("cmd");
  if (token == message.end() || !token->is_string() || command == message.end() ||
      !command->is_string()) {
    return fail("the IPC message lacks its token or command");
  }
  ipc_request request;
  request.token = token->get<std::string>();
  request.command = command->get<std::string>();
  if (auto bytes = message.find("bytes"); bytes != message.end() && bytes->is_boolean()) {
    request.bytes_payload = bytes->get<bool>();
  }
  if (auto args = message.find("args"); args != message.end()) request.args = std::move(*args);
  return request;
}

std::string ipc_reply(bool ok, std::string_view payload) {
  std::string reply = ok ? "{\"ok\":" : "{\"err\":";
  reply.reserve(reply.size() + payload.size() + 1);
  if (ok) {
    reply += payload;
  } else {
    reply += quote_json_string(payload);
  }
  reply += '}';
  // The page reads the envelope as UTF-8, and one byte that is not (an
  // engine's or a proxy's error body in another encoding) would void it.
  return utf8_lossy(std::move(reply));
}

std::string bridge_script(std::string_view token, std::string_view handler_name) {
  std::string script = R"js((function () {
  if (window.__zeva_ipc) return;
  const token = )js";
  script += quote_json_string(token);
  script += ";\n  const handler = window.webkit.messageHandlers[";
  script += quote_json_string(handler_name);
  script += R"js(];
  const listeners = new Map();
  let nextCallback = 1;
  function post(cmd, args) {
    let message;
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      message = { token, cmd, bytes: true };
    } else {
      message = { token, cmd, args: args === undefined ? {} : args };
    }
    let text;
    try {
      text = JSON.stringify(message);
    } catch (e) {
      return Promise.reject(String(e));
    }
    return handler.postMessage(text).then(function (reply) {
      const envelope = JSON.parse(reply);
      if (Object.prototype.hasOwnProperty.call(envelope, "ok")) return envelope.ok;
      throw envelope.err;
    }, function (e) {
      throw String(e && e.message !== undefined ? e.message : e);
    });
  }
  Object.defineProperty(window, "__zeva_ipc", {
    value: Object.freeze({
      invoke: post,
      listen: function (event, callback) {
        const id = nextCallback++;
        let set = listeners.get(event);
        if (!set) listeners.set(event, (set = new Map()));
        set.set(id, callback);
        return post("plugin:event|listen", { event: event }).then(function (nativeId) {
          return function unlisten() {
            set.delete(id);
            return post("plugin:event|unlisten", { eventId: nativeId });
          };
        }, function (e) {
          set.delete(id);
          throw e;
        });
      },
      emit: function (event, payload) {
        const set = listeners.get(event);
        if (!set) return;
        for (const callback of Array.from(set.values())) {
          try {
            callback({ event: event, payload: payload });
          } catch (e) {
            console.error(e);
          }
        }
      },
    }),
    configurable: false,
    writable: false,
  });
})();)js";
  return script;
}

}  // namespace shell
