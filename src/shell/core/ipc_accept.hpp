// Which page messages the shell takes as calls.
#pragma once

#include <optional>
#include <string_view>

#include "result.hpp"
#include "shell/core/ipc_message.hpp"

namespace shell {

// The one answer to a message that is not taken.
inline constexpr std::string_view ipc_refusal =
    "IPC calls are accepted only from the application's own page";

// The call in `message`, when it comes from the application's own page: the
// view's top document is on the page origin, the message is text (unset:
// any other value) and it carries this launch's token. The message handler
// is visible to every frame of the view and is not told which one sent the
// message, so the token, held only by the bridge in the top document of the
// page origin, is what proves the sender to be that main frame: a
// sub-frame (the sandboxed analytics frame) never gets the bridge or the
// token. Anything else fails with `ipc_refusal`.
result<ipc_request> accept_ipc_call(std::string_view page_uri,
                                    std::optional<std::string_view> message,
                                    std::string_view token);

}  // namespace shell
