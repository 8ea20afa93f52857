#include "docker/output_lines.hpp"

#include "json_accept.hpp"
#include "utf8_lossy.hpp"

namespace docker {

std::vector<std::string_view> split_at_line_feeds(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, feed - start));
    start = feed + 1;
  }
}

bool is_success_line(std::string_view line) {
  return line.find("output") != std::string_view::npos &&
         line.find("status") != std::string_view::npos &&
         line.find("success") != std::string_view::npos;
}

bool is_whole_result_line(std::string_view bytes) {
  if (!is_success_line(bytes)) return false;
  return accepts_json(utf8_lossy(bytes));
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Moves the scan over `bytes`.
void scan_more(value_scan& scan, std::string_view bytes) {
  using state = value_scan::state;
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  std::size_t i = 0;
  while (i < bytes.size() && scan.where != state::never) {
    const char c = bytes[i];
    switch (scan.where) {
      case state::before:
        // The JSON reader skips a mark at the very start, and so does the scan.
        if (scan.mark_bytes < mark.size() && c == mark[scan.mark_bytes]) {
          ++scan.mark_bytes;
          ++i;
          break;
        }
        scan.mark_bytes = mark.size();
        if (c == '{' || c == '[') {
          scan.where = state::inside, scan.depth = 1;
        } else if (c == '"') {
          scan.where = state::inside, scan.in_string = true;
        } else if (!is_blank(c)) {
          scan.where = state::never;
        }
        ++i;
        break;
      case state::inside:
        if (scan.in_string) {
          if (scan.escaped) {
            scan.escaped = false;
            ++i;
            break;
          }
          // Most of a long line is the text of a string: skip to its end.
          std::size_t end = i;
          while (end < bytes.size() && bytes[end] != '"' && bytes[end] != '\\') ++end;
          if (end == bytes.size()) return;
          i = end + 1;
          if (bytes[end] == '\\') {
            scan.escaped = true;
          } else {
            scan.in_string = false;
            if (scan.depth == 0) scan.where = state::closed;
          }
          break;
        }
        if (c == '"') {
          scan.in_string = true;
        } else if (c == '{' || c == '[') {
          ++scan.depth;
        } else if (c == '}' || c == ']') {
          if (--scan.depth == 0) scan.where = state::closed;
        }
        ++i;
        break;
      case state::closed:
        if (!is_blank(c)) scan.where = state::never;
        ++i;
        break;
      case state::never:
        return;
    }
  }
}

}  // namespace

bool grow_line(unfinished_line& line, std::string_view more) {
  using state = value_scan::state;
  line.bytes += more;
  scan_more(line.scan, more);
  if (line.scan.where != state::closed) return false;
  // Closed just now: the line is one whole value or never becomes one.
  if (is_whole_result_line(line.bytes)) return true;
  line.scan.where = state::never;
  return false;
}

}  // namespace docker
