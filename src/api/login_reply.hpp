// What a sign-in reply means: the tokens, or why there are none.
#pragma once

#include "api/account_response.hpp"
#include "api/http_transfer.hpp"
#include "result.hpp"

namespace api {

// The body decoded by its "Content-Type" and read as a `Response`. Answers
// the tokens of a reply with HTTP status 2xx and `status` 200; fails with
// "Failed to parse response JSON: {description}", "Response is missing data
// field", the reply's `message`, or "Unknown error".
result<LoginResponse> read_login_reply(const http_reply& reply);

}  // namespace api
