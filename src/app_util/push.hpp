// Lines from long native work into the page of the main window.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "shell/core/app_handle.hpp"
#include "shell/core/page_call.hpp"

namespace app_util {

// A line longer than this reaches the page cut to about this size: the page
// shows a line, and the producer keeps the whole one for itself.
inline constexpr std::size_t shown_line_bytes = 4096;

// Whether a line may be left out when the page falls behind. A JSON object
// whose "status" is "error" is never left out, whatever the caller says.
enum class line_kind { droppable, kept };

// The web-view window labelled "main", or nullptr.
std::shared_ptr<shell::window> get_main_window(const shell::app_handle& app);

// Whether the line is, as a whole, one JSON value (RFC 8259), white space
// around it allowed, arrays and objects nested at most 127 deep.
bool is_json_value(std::string_view line);

// The line as a script argument: itself when it is a JSON value, else a JSON
// string literal of the whole line.
std::string script_argument(std::string_view line);

// The call of `function` that hands the line to the page: a JSON value as
// JSON text, any other line as text; a line longer than shown_line_bytes
// cut (a JSON value keeps its form, its long strings cut, when that brings
// it under the size; else the line's start as text, with its full size).
shell::page_call line_call(std::string_view function, std::string_view line, line_kind kind);

// Any thread; never waits. Hands the line to the page's handleDockerLogs.
void push_docker_log(const shell::app_handle& app, std::string_view line,
                     line_kind kind = line_kind::droppable);
// Any thread; never waits. Hands the line to the page's handleDockerPullingLogs.
void push_docker_pulling_log(const shell::app_handle& app, std::string_view line,
                             line_kind kind = line_kind::droppable);

}  // namespace app_util
