// How one chunk of a job container's output becomes lines, and which line
// is the job's result.
#pragma once

#include <cstdint>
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

// How far the bytes of a line read so far form one JSON value: only an
// object, an array or a string can hold the result's words.
struct value_scan {
  enum class state { before, inside, closed, never } where = state::before;
  std::uint32_t depth = 0;      // open objects and arrays
  std::uint8_t mark_bytes = 0;  // of a byte-order mark at the very start
  bool in_string = false;
  bool escaped = false;
};

// The bytes of one stream after its latest line feed.
struct unfinished_line {
  std::string bytes;
  value_scan scan;
};

// Adds bytes that hold no line feed to the line; true when the line is now a
// whole result line. Each byte is scanned once, and the line is parsed as a
// whole only when the scan closes a value, so a long line costs time in
// proportion to its length however many pieces it comes in.
bool grow_line(unfinished_line& line, std::string_view more);

}  // namespace docker
