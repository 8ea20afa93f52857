#include "shell/core/command_args.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

namespace shell {
namespace {

std::string invalid_args(const invocation& call, std::string_view key, std::string_view cause) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += call.command;
  text += "`: ";
  text += cause;
  return text;
}

failure wrong_type(const invocation& call, std::string_view key, const nlohmann::json& found,
                   std::string_view expected) {
  return fail(invalid_args(
      call, key,
      "invalid type: " + describe_unexpected(found) + ", expected " + std::string(expected)));
}

// An integer outside the 32-bit range the argument holds.
failure out_of_range(const invocation& call, std::string_view key, const nlohmann::json& found) {
  return fail(
      invalid_args(call, key, "invalid value: " + describe_unexpected(found) + ", expected i32"));
}

bool fits_i32(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
  }
  const auto n = value.get<std::int64_t>();
  return n >= std::numeric_limits<std::int32_t>::min() &&
         n <= std::numeric_limits<std::int32_t>::max();
}

// The value under `key`, nullptr when absent; a bytes payload has no keys.
result<const nlohmann::json*> lookup(const invocation& call, std::string_view key) {
  if (call.bytes_payload) {
    return fail(invalid_args(call, key,
                             "command " + call.command + " expected a value for key " +
                                 std::string(key) + " but the IPC call used a bytes payload"));
  }
  if (!call.args.is_object()) return static_cast<const nlohmann::json*>(nullptr);
  auto it = call.args.find(key);
  return it == call.args.end() ? nullptr : &*it;
}

failure missing(const invocation& call, std::string_view key) {
  return fail(invalid_args(
      call, key, "command " + call.command + " missing required key " + std::string(key)));
}

}  // namespace

std::string describe_unexpected(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case nlohmann::json::value_t::number_float: {
      const double d = value.get<double>();
      std::ostringstream out;
      out.precision(17);
      out << d;
      std::string text = out.str();
      if (std::isfinite(d) && text.find_first_of(".eE") == std::string::npos) text += ".0";
      return "floating point `" + text + "`";
    }
    case nlohmann::json::value_t::string:
      return "string " + value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

result<std::string> arg_text(const invocation& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return std::move(found).take_failure();
  if (!*found) return missing(call, key);
  if (!(*found)->is_string()) return wrong_type(call, key, **found, "a string");
  return (*found)->get<std::string>();
}

result<std::optional<std::string>> arg_optional_text(const invocation& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return std::move(found).take_failure();
  if (!*found || (*found)->is_null()) return std::optional<std::string>{};
  if (!(*found)->is_string()) return wrong_type(call, key, **found, "a string");
  return std::optional<std::string>((*found)->get<std::string>());
}

result<std::optional<std::vector<std::string>>> arg_optional_text_list(const invocation& call,
                                                                       std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return std::move(found).take_failure();
  if (!*found || (*found)->is_null()) return std::optional<std::vector<std::string>>{};
  if (!(*found)->is_array()) return wrong_type(call, key, **found, "a sequence");
  std::vector<std::string> list;
  list.reserve((*found)->size());
  for (const auto& item : **found) {
    if (!item.is_string()) return wrong_type(call, key, item, "a string");
    list.push_back(item.get<std::string>());
  }
  return std::optional<std::vector<std::string>>(std::move(list));
}

result<std::optional<bool>> arg_optional_bool(const invocation& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return std::move(found).take_failure();
  if (!*found || (*found)->is_null()) return std::optional<bool>{};
  if (!(*found)->is_boolean()) return wrong_type(call, key, **found, "a boolean");
  return std::optional<bool>((*found)->get<bool>());
}

result<std::optional<long long>> arg_optional_integer(const invocation& call,
                                                      std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return std::move(found).take_failure();
  if (!*found || (*found)->is_null()) return std::optional<long long>{};
  if (!(*found)->is_number_integer()) return wrong_type(call, key, **found, "i32");
  if (!fits_i32(**found)) return out_of_range(call, key, **found);
  return std::optional<long long>((*found)->get<long long>());
}

result<long long> arg_integer(const invocation& call, std::string_view key) {
  auto value = arg_optional_integer(call, key);
  if (!value) return std::move(value).take_failure();
  if (!*value) {
    auto found = lookup(call, key);
    if (found && *found) return wrong_type(call, key, **found, "i32");
    return missing(call, key);
  }
  return **value;
}

}  // namespace shell
