// One running copy per application identifier. A second launch hands its
// working folder and arguments, joined as "cwd|arg0|arg1...", to the running
// copy and ends with exit status 0.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/plugin.hpp"

namespace shell::plugins {

struct handover {
  std::string cwd;
  std::vector<std::string> args;
};

std::string join_handover(const handover& h);
// Splits at every "|": the first part is the folder, the rest the arguments.
handover split_handover(std::string_view text);

// The running copy's end of the hand-over: while it lives, later launches
// reach `on_text` (called on a thread of its own, one hand-over at a time).
class instance_listener {
 public:
  virtual ~instance_listener() = default;
};

// What claiming the instance found.
struct instance_claim {
  // Set when this process is the running copy; empty when the text went to
  // the copy that already runs.
  std::unique_ptr<instance_listener> listener;
};

// The longest a running copy waits for one hand-over to arrive whole; a
// slower one is dropped, and the next is served.
inline constexpr std::chrono::milliseconds default_handover_deadline{5000};

// The OS body (single_instance_linux.cpp, single_instance_windows.cpp).
// Linux: a socket in `folder` (created with mode 0700, refused unless it is
// this user's own directory) that only peers of this user may use.
// Windows: a named mutex and a named pipe of this user and session, named
// after the last part of `folder` (the identifier).
result<instance_claim> claim_instance(
    const std::filesystem::path& folder, const std::string& text,
    std::function<void(std::string)> on_text,
    std::chrono::milliseconds handover_deadline = default_handover_deadline);

// Linux: $XDG_RUNTIME_DIR/{identifier}. Windows: the identifier alone.
std::filesystem::path instance_folder(std::string_view identifier);

using second_instance_fn = std::function<void(
    shell::app_handle&, const std::vector<std::string>& args, const std::string& cwd)>;

struct single_instance_options {
  std::filesystem::path folder;
  // This launch's hand-over.
  handover own;
  // Ends this process when a copy already runs (status 0).
  std::function<void()> exit_second;
};

// Set-up claims the instance. In the running copy each hand-over is split,
// offered to the deep-link plug-in, then handed to `callback` on the main
// thread.
shell::plugin single_instance_plugin(second_instance_fn callback, single_instance_options options);

// Main thread: the running copy's handling of one hand-over.
void receive_handover(shell::app_handle& app, std::string_view text,
                      const second_instance_fn& callback);

}  // namespace shell::plugins
