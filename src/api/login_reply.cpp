#include "api/login_reply.hpp"

#include "api/reply_text.hpp"

namespace api {

result<LoginResponse> read_login_reply(const http_reply& reply) {
  auto envelope = parse_response(decode_reply_text(reply.content_type, reply.body));
  if (!envelope) return fail("Failed to parse response JSON: " + envelope.error());
  const bool succeeded = reply.status >= 200 && reply.status <= 299 && envelope->status == 200;
  if (succeeded) {
    if (!envelope->data) return fail("Response is missing data field");
    return std::move(*envelope->data);
  }
  if (envelope->message) return fail(std::move(*envelope->message));
  return fail("Unknown error");
}

}  // namespace api
