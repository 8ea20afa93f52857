#include "shell/plugins/event.hpp"

#include "shell/core/command_args.hpp"

namespace shell::plugins {
namespace {

result<json_text> listen(const invocation& call, app_handle& app) {
  auto event = arg_text(call, "event");
  if (!event) return std::move(event).take_failure();
  const std::uint32_t id = app.events().listen(*event, call.window_label);
  return json_value(id);
}

result<json_text> unlisten(const invocation& call, app_handle& app) {
  auto id = arg_integer(call, "eventId");
  if (!id) return std::move(id).take_failure();
  if (*id > 0) app.events().unlisten(static_cast<std::uint32_t>(*id));
  return json_null();
}

result<json_text> emit(const invocation& call, app_handle& app) {
  auto event = arg_text(call, "event");
  if (!event) return std::move(event).take_failure();
  nlohmann::json payload;
  if (call.args.is_object()) {
    if (auto it = call.args.find("payload"); it != call.args.end()) payload = *it;
  }
  app.emit(*event, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return json_null();
}

}  // namespace

plugin event_plugin() {
  plugin p;
  p.name = "event";
  p.commands.push_back(sync_command("listen", listen));
  p.commands.push_back(sync_command("unlisten", unlisten));
  p.commands.push_back(sync_command("emit", emit));
  return p;
}

}  // namespace shell::plugins
