#include "docker/output_lines.hpp"

#include <nlohmann/json.hpp>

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
  const std::string text = utf8_lossy(bytes);
  return nlohmann::json::accept(text);
}

}  // namespace docker
