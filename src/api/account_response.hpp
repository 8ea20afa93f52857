// The account API's reply envelope and the tokens of a successful sign-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.hpp"

namespace api {

struct LoginResponse {
  std::string accessToken;
  std::string refreshToken;
};

struct ResponseError {
  std::optional<std::string> parameter;
  std::optional<std::string> message;
};

struct Response {
  std::optional<LoginResponse> data;
  std::uint16_t status = 0;
  std::optional<std::string> message;
  std::optional<std::vector<ResponseError>> errors;
};

// Reads the text as one `Response` (white space around it allowed, nothing
// else). Keys not in the envelope are ignored. Fails with the JSON reader's
// description of what was wrong; the description never quotes the text, which
// may hold tokens.
result<Response> parse_response(std::string_view text);

// {"accessToken": ..., "refreshToken": ...} in this order.
nlohmann::ordered_json login_response_json(const LoginResponse& tokens);

}  // namespace api
