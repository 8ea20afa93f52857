#include "api/account_response.hpp"

namespace api {
namespace {

using json = nlohmann::json;

// How a value that was not expected is named; never its content.
std::string kind(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer";
    case json::value_t::number_float:
      return "floating point";
    case json::value_t::string:
      return "string";
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// " at `data.accessToken`"; nothing for the envelope itself.
std::string place(std::string_view path) {
  return path.empty() ? std::string() : " at `" + std::string(path) + "`";
}

failure wrong_type(const json& found, std::string_view expected, std::string_view path) {
  return fail("invalid type: " + kind(found) + ", expected " + std::string(expected) + place(path));
}

failure missing_field(std::string_view field, std::string_view parent) {
  return fail("missing field `" + std::string(field) + "`" + place(parent));
}

// The value under `key`, or nullptr when the key is absent or null.
const json* present(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// An optional text; `path` names it in the description of a failure.
result<std::optional<std::string>> optional_text(const json& object, const char* key,
                                                 const std::string& path) {
  const json* value = present(object, key);
  if (!value) return std::optional<std::string>();
  if (!value->is_string()) return wrong_type(*value, "a string", path);
  return std::optional<std::string>(value->get<std::string>());
}

result<std::string> required_text(const json& object, const char* key, const std::string& parent) {
  auto it = object.find(key);
  if (it == object.end()) return missing_field(key, parent);
  if (!it->is_string()) return wrong_type(*it, "a string", parent + "." + key);
  return it->get<std::string>();
}

result<std::optional<LoginResponse>> read_data(const json& envelope) {
  const json* data = present(envelope, "data");
  if (!data) return std::optional<LoginResponse>();
  if (!data->is_object()) return wrong_type(*data, "struct LoginResponse", "data");
  auto access = required_text(*data, "accessToken", "data");
  if (!access) return std::move(access).take_failure();
  auto refresh = required_text(*data, "refreshToken", "data");
  if (!refresh) return std::move(refresh).take_failure();
  return std::optional<LoginResponse>(LoginResponse{std::move(*access), std::move(*refresh)});
}

result<std::uint16_t> read_status(const json& envelope) {
  auto it = envelope.find("status");
  if (it == envelope.end()) return missing_field("status", "");
  constexpr std::string_view expected = "an integer from 0 to 65535";
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value <= 65535) return static_cast<std::uint16_t>(value);
    return fail("invalid value: integer `" + std::to_string(value) + "`, expected " +
                std::string(expected) + " at `status`");
  }
  if (it->is_number_integer()) {
    return fail("invalid value: integer `" + std::to_string(it->get<std::int64_t>()) +
                "`, expected " + std::string(expected) + " at `status`");
  }
  return wrong_type(*it, expected, "status");
}

result<std::optional<std::vector<ResponseError>>> read_errors(const json& envelope) {
  const json* errors = present(envelope, "errors");
  if (!errors) return std::optional<std::vector<ResponseError>>();
  if (!errors->is_array()) return wrong_type(*errors, "a sequence", "errors");
  std::vector<ResponseError> list;
  for (std::size_t i = 0; i < errors->size(); ++i) {
    const json& item = (*errors)[i];
    const std::string at = "errors[" + std::to_string(i) + "]";
    if (!item.is_object()) return wrong_type(item, "struct ResponseError", at);
    auto parameter = optional_text(item, "parameter", at + ".parameter");
    if (!parameter) return std::move(parameter).take_failure();
    auto message = optional_text(item, "message", at + ".message");
    if (!message) return std::move(message).take_failure();
    list.push_back(ResponseError{std::move(*parameter), std::move(*message)});
  }
  return std::optional<std::vector<ResponseError>>(std::move(list));
}

// The reader's own text ("parse error at line 1, column 5: syntax error while
// parsing value - invalid literal") without its id and without the piece of
// input it last read.
std::string syntax_error_text(const json::parse_error& error) {
  std::string text = error.what();
  if (auto close = text.find("] ");
      text.rfind("[json.exception.", 0) == 0 && close != std::string::npos) {
    text.erase(0, close + 2);
  }
  if (auto read = text.find("; last read:"); read != std::string::npos) text.erase(read);
  return text;
}

}  // namespace

result<Response> parse_response(std::string_view text) {
  json envelope;
  try {
    envelope = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& error) {
    return fail(syntax_error_text(error));
  } catch (const json::out_of_range&) {
    // A number beyond the range of a double (1e999): the reader's own text
    // would quote it.
    return fail("number out of range");
  }
  if (!envelope.is_object()) return wrong_type(envelope, "struct Response", "");

  Response response;
  auto data = read_data(envelope);
  if (!data) return std::move(data).take_failure();
  response.data = std::move(*data);
  auto status = read_status(envelope);
  if (!status) return std::move(status).take_failure();
  response.status = *status;
  auto message = optional_text(envelope, "message", "message");
  if (!message) return std::move(message).take_failure();
  response.message = std::move(*message);
  auto errors = read_errors(envelope);
  if (!errors) return std::move(errors).take_failure();
  response.errors = std::move(*errors);
  return response;
}

nlohmann::ordered_json login_response_json(const LoginResponse& tokens) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["accessToken"] = tokens.accessToken;
  object["refreshToken"] = tokens.refreshToken;
  return object;
}

}  // namespace api
