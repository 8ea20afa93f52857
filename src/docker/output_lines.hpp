// How one chunk of a job container's output becomes lines, and which line
// is the job's result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace docker {

// The text cut at every line feed: k line feeds give k + 1 pieces, the empty
// ones included; a carriage return stays at the end of its line.
std::vector<std::string_view> split_at_line_feeds(std::string_view text);

// Whether the line holds "output", "status" and "success", byte for byte.
bool is_success_line(std::string_view line);

// Whether bytes that no line feed has closed yet already make the result
// line: a success line that is, as a whole, one JSON value.
bool is_whole_result_line(std::string_view bytes);

}  // namespace docker
