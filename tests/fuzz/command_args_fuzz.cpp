// A call of the page as the bridge script posts it: one byte choosing a row,
// then the message text {"token": ..., "cmd": ..., "args": {...}}. The message
// reader must agree with a full JSON parser; the call is routed through the
// real router and access check, once under the name the message carries and
// once under the chosen row's name. Each row of the table below decodes its
// arguments exactly as the command's body does (same keys, types, order) and
// nothing else, so no body runs. Oracle: a decode gives the values the JSON
// holds, or the first failing key's rejection text, which is the documented
// "invalid args `{key}` for command `{name}`: {cause}"; unknown or refused
// commands get their fixed texts; the same call always gets the same answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/core/app_handle.hpp"
#include "shell/core/command_args.hpp"
#include "shell/core/command_router.hpp"
#include "shell/core/grants.hpp"
#include "shell/core/ipc_message.hpp"
#include "test_app.hpp"

namespace {

enum class kind { text, optional_text, optional_text_list, optional_bool, integer };

struct key {
  std::string_view name;
  kind type;
};

struct row {
  std::string_view command;
  std::vector<key> keys;  // in the order the body decodes them
};

// The 20 commands of the program's table, then the event plug-in's commands
// that the bridge script itself calls.
const std::vector<row>& rows() {
  static const std::vector<row> table = {
      {"load_env_config", {}},
      {"check_is_msix", {}},
      {"get_device_uuid", {}},
      {"get_all_gpu_info", {}},
      {"get_system_overview", {}},
      {"generate_signature", {{"serviceType", kind::text}, {"data", kind::text}}},
      {"login_with_account", {{"jsonData", kind::text}}},
      {"logout_account", {}},
      {"docker_ping", {}},
      {"docker_run_container",
       {{"image", kind::text},
        {"name", kind::text},
        {"env", kind::optional_text_list},
        {"disableGpu", kind::optional_bool}}},
      {"docker_download_from_container", {{"container", kind::text}, {"path", kind::text}}},
      {"docker_remove_container", {{"container", kind::text}}},
      {"docker_remove_all_mervane_containers", {}},
      {"docker_is_docker_desktop_installed", {}},
      {"docker_config_and_start", {}},
      {"docker_engine_problem", {}},
      {"docker_get_list_images", {}},
      {"docker_inspect_registry_image", {{"image", kind::text}}},
      {"docker_pull_image", {{"image", kind::text}, {"prevImage", kind::optional_text}}},
      {"docker_remove_image", {{"image", kind::text}}},
      {"plugin:event|listen", {{"event", kind::text}}},
      {"plugin:event|unlisten", {{"eventId", kind::integer}}},
      {"plugin:event|emit", {{"event", kind::text}}},
  };
  return table;
}

// The cause a key's decoder must give, worked out from the JSON alone:
// nothing when it accepts, the whole cause for a missing key or a bytes
// payload, else "invalid type: {what was found}, expected {wanted}" ("invalid
// value: ..." for an integer wider than 32 bits).
struct expected_cause {
  std::string exact;
  std::string wanted;
  std::string head = "invalid type: ";
};

bool fits_i32(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= 2147483647u;
  const auto n = value.get<std::int64_t>();
  return n >= -2147483648LL && n <= 2147483647LL;
}

std::optional<expected_cause> expected_rejection(const shell::invocation& call, const key& k) {
  const std::string name(k.name);
  if (call.bytes_payload) {
    return expected_cause{"command " + call.command + " expected a value for key " + name +
                              " but the IPC call used a bytes payload",
                          ""};
  }
  const nlohmann::json* value = nullptr;
  if (call.args.is_object()) {
    if (auto it = call.args.find(name); it != call.args.end()) value = &*it;
  }
  const bool required = k.type == kind::text || k.type == kind::integer;
  if (!value && required)
    return expected_cause{"command " + call.command + " missing required key " + name, ""};
  if (!value || (value->is_null() && !required)) return std::nullopt;
  switch (k.type) {
    case kind::text:
    case kind::optional_text:
      if (value->is_string()) return std::nullopt;
      return expected_cause{"", "a string"};
    case kind::optional_bool:
      if (value->is_boolean()) return std::nullopt;
      return expected_cause{"", "a boolean"};
    case kind::integer:
      if (!value->is_number_integer()) return expected_cause{"", "i32"};
      if (fits_i32(*value)) return std::nullopt;
      return expected_cause{"", "i32", "invalid value: "};
    case kind::optional_text_list:
      if (!value->is_array()) return expected_cause{"", "a sequence"};
      for (const auto& item : *value) {
        if (!item.is_string()) return expected_cause{"", "a string"};
      }
      return std::nullopt;
  }
  return std::nullopt;
}

bool cause_matches(std::string_view cause, const expected_cause& expected) {
  if (!expected.exact.empty()) return cause == expected.exact;
  const std::string_view head = expected.head;
  const std::string tail = ", expected " + expected.wanted;
  return cause.size() > head.size() + tail.size() && cause.starts_with(head) &&
         cause.ends_with(tail);
}

// The decoded value must be the one the JSON holds.
template <class T>
void check_value(const result<T>& decoded, const shell::invocation& call, const key& k) {
  if (!decoded) return;
  const nlohmann::json* value = nullptr;
  if (call.args.is_object()) {
    if (auto it = call.args.find(std::string(k.name)); it != call.args.end()) value = &*it;
  }
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, long long>) {
    if (!value || *decoded != value->get<T>()) std::abort();
  } else {
    using inner = typename T::value_type;
    if (!value || value->is_null()) {
      if (decoded->has_value()) std::abort();
    } else if (!decoded->has_value() || **decoded != value->get<inner>()) {
      std::abort();
    }
  }
}

status decode_key(const shell::invocation& call, const key& k) {
  status outcome = ok_status();
  auto keep = [&](const auto& decoded) {
    check_value(decoded, call, k);
    if (!decoded) outcome = fail(decoded.error());
  };
  switch (k.type) {
    case kind::text:
      keep(shell::arg_text(call, k.name));
      break;
    case kind::optional_text:
      keep(shell::arg_optional_text(call, k.name));
      break;
    case kind::optional_text_list:
      keep(shell::arg_optional_text_list(call, k.name));
      break;
    case kind::optional_bool:
      keep(shell::arg_optional_bool(call, k.name));
      break;
    case kind::integer:
      keep(shell::arg_integer(call, k.name));
      break;
  }
  auto expected = expected_rejection(call, k);
  if (outcome.ok() != !expected) std::abort();
  if (expected) {
    const std::string prefix =
        "invalid args `" + std::string(k.name) + "` for command `" + call.command + "`: ";
    const std::string& text = outcome.error();
    if (!text.starts_with(prefix) ||
        !cause_matches(std::string_view(text).substr(prefix.size()), *expected)) {
      std::abort();
    }
  }
  return outcome;
}

result<shell::json_text> decode_row(const row& r, const shell::invocation& call) {
  for (const key& k : r.keys) {
    if (auto decoded = decode_key(call, k); !decoded) return std::move(decoded).take_failure();
  }
  return shell::json_null();
}

struct harness {
  // No worker threads: asynchronous commands never run.
  shell::app_handle app{std::make_shared<test_support::inline_main_thread>(), 0};
  shell::command_router router;

  harness() {
    for (const row& r : rows()) {
      router.add(shell::sync_command(
          std::string(r.command),
          [&r](const shell::invocation& call, shell::app_handle&) { return decode_row(r, call); }));
    }
    router.set_access_check(shell::grants_access_check(
        shell::resolved_grants(), [](std::string_view plugin) { return plugin == "event"; }));
  }
};

struct answer {
  bool settled = false;
  bool ok = false;
  std::string payload;
};

answer route(harness& h, const shell::ipc_request& request, const std::string& command) {
  answer a;
  shell::invocation call;
  call.command = command;
  call.args = request.args;
  call.bytes_payload = request.bytes_payload;
  call.window_label = "main";
  call.reply = shell::responder(command, [&a](bool ok, std::string payload) {
    a = answer{true, ok, std::move(payload)};
  });
  h.router.dispatch(std::move(call), h.app);
  if (!a.settled || (!a.ok && a.payload.empty()) || (a.ok && a.payload != "null")) std::abort();
  return a;
}

// A refusal before any row runs names the command or its plug-in.
bool refusal_text(const std::string& command, const std::string& text) {
  if (text == "Command " + command + " not found" ||
      text == "Command " + command + " not allowed by ACL") {
    return true;
  }
  if (!command.starts_with("plugin:")) return false;
  std::string_view rest = std::string_view(command).substr(7);
  return text == "plugin " + std::string(rest.substr(0, rest.find('|'))) + " not found";
}

void route_and_check(harness& h, const shell::ipc_request& request, const std::string& command) {
  answer first = route(h, request, command);
  answer again = route(h, request, command);
  if (first.ok != again.ok || first.payload != again.payload) std::abort();
  bool is_row = false;
  for (const row& r : rows()) is_row = is_row || r.command == command;
  if (first.ok) {
    if (!is_row) std::abort();
    return;
  }
  const bool refused = refusal_text(command, first.payload);
  const bool rejected = is_row && first.payload.starts_with("invalid args `");
  if (refused == rejected) std::abort();
  if (refused && is_row && !command.starts_with("plugin:")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static harness h;
  if (size == 0) return 0;
  const row& chosen = rows()[data[0] % rows().size()];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  auto request = shell::parse_ipc_message(text);
  auto again = shell::parse_ipc_message(text);
  if (request.ok() != again.ok()) std::abort();
  nlohmann::json reference = nlohmann::json::parse(text, nullptr, false);
  const bool envelope = reference.is_object() && reference.contains("token") &&
                        reference["token"].is_string() && reference.contains("cmd") &&
                        reference["cmd"].is_string();
  if (request.ok() != envelope) std::abort();
  if (!request) {
    if (request.error().empty() || request.error() != again.error()) std::abort();
    return 0;
  }
  if (request->command != reference["cmd"].get<std::string>() ||
      request->token != reference["token"].get<std::string>()) {
    std::abort();
  }
  route_and_check(h, *request, request->command);
  route_and_check(h, *request, std::string(chosen.command));
  return 0;
}
