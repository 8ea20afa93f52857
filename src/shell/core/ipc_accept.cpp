#include "shell/core/ipc_accept.hpp"

#include <string>

#include "shell/core/page_origin.hpp"

namespace shell {

result<ipc_request> accept_ipc_call(std::string_view page_uri,
                                    std::optional<std::string_view> message,
                                    std::string_view token) {
  if (!on_page_origin(page_uri) || !message) return fail(std::string(ipc_refusal));
  auto request = parse_ipc_message(*message);
  if (!request || request->token != token) return fail(std::string(ipc_refusal));
  return request;
}

}  // namespace shell
