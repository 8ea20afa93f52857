// The body of the engine's pull answer: JSON items, one a line, in pieces of
// any size. Input: byte 0 holds how many piece sizes follow (low 3 bits); then
// the sizes; then the body. Each line is read as the pull reads it: parsed,
// taken as an `ImagePullProgress`, written as the page receives it. The
// oracle: the lines are the same whole and in pieces and equal a reference
// split (line feeds, one carriage return dropped, blank lines skipped); a
// parsed item never fails to serialise; what the page receives is one JSON
// object whose "imageName" is the image and which reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "docker/image_pull_progress.hpp"
#include "docker/json_lines.hpp"

namespace {

const std::string image = "registry.example/zeva/model:1";

std::vector<std::string> lines_of(std::string_view body, const std::vector<std::size_t>& sizes) {
  std::vector<std::string> lines;
  auto each = [&](std::string_view line) { lines.emplace_back(line); };
  json_lines reader;
  std::size_t next = 0;
  while (!body.empty()) {
    const std::size_t size = sizes.empty() ? body.size() : std::min(body.size(), sizes[next]);
    next = sizes.empty() ? 0 : (next + 1) % sizes.size();
    reader.feed(body.substr(0, size), each);
    body.remove_prefix(size);
  }
  reader.finish(each);
  return lines;
}

std::vector<std::string> reference_lines(std::string_view body) {
  std::vector<std::string> lines;
  for (;;) {
    const std::size_t feed = body.find('\n');
    std::string_view line = body.substr(0, feed);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) lines.emplace_back(line);
    if (feed == std::string_view::npos) return lines;
    body.remove_prefix(feed + 1);
  }
}

void check_item(std::string_view line) {
  const auto item = nlohmann::json::parse(line, nullptr, false);
  if (item.is_discarded()) return;
  auto progress = read_pull_progress(image, item);
  if (!progress) {
    if (progress.error().empty()) std::abort();
    return;
  }
  auto text = pull_progress_json(*progress);
  if (!text) std::abort();
  const auto sent = nlohmann::json::parse(*text, nullptr, false);
  if (!sent.is_object() || sent.value("imageName", "") != image) std::abort();
  if (progress->error.has_value() != sent.contains("error")) std::abort();
  auto again = read_pull_progress(image, sent);
  if (!again) std::abort();
  auto text_again = pull_progress_json(*again);
  if (!text_again || *text_again != *text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t size_count = data[0] & 7;
  if (size < 1 + size_count) return 0;
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < size_count; ++i) sizes.push_back(1 + std::size_t{data[1 + i]});
  const std::string_view body(reinterpret_cast<const char*>(data) + 1 + size_count,
                              size - 1 - size_count);

  const auto whole = lines_of(body, {});
  if (whole != reference_lines(body)) std::abort();
  if (lines_of(body, sizes) != whole) std::abort();
  for (const auto& line : whole) check_item(line);
  return 0;
}
