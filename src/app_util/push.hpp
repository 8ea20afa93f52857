// Lines from long native work into the page of the main window.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shell/core/app_handle.hpp"

namespace app_util {

// The web-view window labelled "main", or nullptr.
std::shared_ptr<shell::window> get_main_window(const shell::app_handle& app);

// Whether the line is, as a whole, one JSON value (RFC 8259), white space
// around it allowed, arrays and objects nested at most 127 deep.
bool is_json_value(std::string_view line);

// The line as a script argument: itself when it is a JSON value, else a JSON
// string literal of the whole line.
std::string script_argument(std::string_view line);

// Any thread; never waits. Hands the line to the page's handleDockerLogs.
void push_docker_log(const shell::app_handle& app, std::string_view line);
// Any thread; never waits. Hands the line to the page's handleDockerPullingLogs.
void push_docker_pulling_log(const shell::app_handle& app, std::string_view line);

}  // namespace app_util
