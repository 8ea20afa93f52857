#include "system_info/read_text_file.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace {
// Far above any table read here; a guard against endless files.
constexpr std::size_t max_size = 16 << 20;
}  // namespace

std::optional<std::string> read_text_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[8192];
  // Kernel tables change size between reads, so read until the end.
  while (text.size() < max_size) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::optional<std::string> read_trimmed_file(const std::string& path) {
  auto text = read_text_file(path);
  if (!text) return std::nullopt;
  const auto end = text->find_last_not_of(std::string_view(" \t\r\n\0", 5));
  text->resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string under_root(const std::string& root, std::string_view path) {
  if (root.empty() || root == "/") return std::string(path);
  std::string joined = root;
  if (joined.back() == '/') joined.pop_back();
  joined += path;
  return joined;
}
