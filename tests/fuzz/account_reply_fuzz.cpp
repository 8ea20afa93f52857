// The account API's reply to a sign-in: HTTP status, "Content-Type" and body
// bytes from the server. Input: two bytes of status (100 to 599), the
// "Content-Type" up to the first line feed, then the body. The oracle: the
// decoded text is valid UTF-8 (the body itself when it is UTF-8 and nothing
// names another encoding); the answer agrees with a reference reading of the
// envelope; an unreadable reply is described without quoting it; the tokens
// that the page receives are one JSON object of the two tokens in order.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/login_reply.hpp"
#include "api/reply_text.hpp"

namespace {

using nlohmann::json;

// The JSON writer refuses text that is not UTF-8.
bool valid_utf8(const std::string& text) {
  try {
    (void)json(text).dump();
    return true;
  } catch (const json::exception&) {
    return false;
  }
}

bool absent_or_text(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() || it->is_string();
}

// What a well-formed envelope holds; nothing when it is not one.
struct envelope {
  std::optional<api::LoginResponse> data;
  std::uint64_t status = 0;
  std::optional<std::string> message;
};

std::optional<envelope> reference_envelope(const std::string& text) {
  const json value = json::parse(text, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  envelope out;
  auto data = value.find("data");
  if (data != value.end() && !data->is_null()) {
    if (!data->is_object()) return std::nullopt;
    auto access = data->find("accessToken");
    auto refresh = data->find("refreshToken");
    if (access == data->end() || !access->is_string()) return std::nullopt;
    if (refresh == data->end() || !refresh->is_string()) return std::nullopt;
    out.data = api::LoginResponse{access->get<std::string>(), refresh->get<std::string>()};
  }
  auto status = value.find("status");
  if (status == value.end() || !status->is_number_unsigned()) return std::nullopt;
  out.status = status->get<std::uint64_t>();
  if (out.status > 65535) return std::nullopt;
  if (!absent_or_text(value, "message")) return std::nullopt;
  if (value.contains("message") && value["message"].is_string()) out.message = value["message"];
  auto errors = value.find("errors");
  if (errors != value.end() && !errors->is_null()) {
    if (!errors->is_array()) return std::nullopt;
    for (const auto& item : *errors) {
      if (!item.is_object() || !absent_or_text(item, "parameter") ||
          !absent_or_text(item, "message"))
        return std::nullopt;
    }
  }
  return out;
}

void check_answer(const api::http_reply& reply, const std::string& text) {
  const auto answer = api::read_login_reply(reply);
  const auto expected = reference_envelope(text);
  if (!expected) {
    constexpr std::string_view prefix = "Failed to parse response JSON: ";
    if (answer.ok() || !answer.error().starts_with(prefix)) std::abort();
    const std::string description = answer.error().substr(prefix.size());
    if (description.empty() || description.find("last read") != std::string::npos) std::abort();
    const bool unreadable =
        description.starts_with("parse error") || description == "number out of range";
    if (json::accept(text) == unreadable) std::abort();
    return;
  }
  const bool succeeded = reply.status >= 200 && reply.status <= 299 && expected->status == 200;
  if (succeeded && expected->data) {
    if (!answer.ok()) std::abort();
    if (answer->accessToken != expected->data->accessToken ||
        answer->refreshToken != expected->data->refreshToken)
      std::abort();
    const auto sent = json::parse(api::login_response_json(*answer).dump());
    if (sent.size() != 2 || sent.begin().key() != "accessToken" ||
        sent["accessToken"] != answer->accessToken || sent["refreshToken"] != answer->refreshToken)
      std::abort();
    return;
  }
  if (answer.ok()) std::abort();
  const std::string wanted = succeeded           ? "Response is missing data field"
                             : expected->message ? *expected->message
                                                 : "Unknown error";
  if (answer.error() != wanted) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  api::http_reply reply;
  reply.status = 100 + ((std::uint16_t{data[0]} << 8) | data[1]) % 500;
  std::string_view rest = input.substr(2);
  const std::size_t feed = rest.find('\n');
  if (feed != std::string_view::npos) {
    reply.content_type = std::string(rest.substr(0, feed));
    rest.remove_prefix(feed + 1);
  }
  reply.body = std::string(rest);

  const std::string text = api::decode_reply_text(reply.content_type, reply.body);
  if (!valid_utf8(text)) std::abort();
  std::string content_type = reply.content_type;
  for (char& c : content_type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool names_no_encoding = content_type.find("charset") == std::string::npos;
  const bool has_mark = reply.body.starts_with("\xEF\xBB\xBF") ||
                        reply.body.starts_with("\xFE\xFF") || reply.body.starts_with("\xFF\xFE");
  if (names_no_encoding && !has_mark && valid_utf8(reply.body) && text != reply.body) std::abort();

  check_answer(reply, text);
  return 0;
}
