// What the running copy does when the executable is started again.
#pragma once

#include <string>
#include <vector>

#include "shell/core/app_handle.hpp"

namespace shell::plugins {

// Main thread. Asks the main window for the focus, which acts only when it
// is visible and not minimised; the answer and the folder are not used.
void on_second_instance(shell::app_handle& app, const std::vector<std::string>& args,
                        const std::string& cwd);

}  // namespace shell::plugins
