// What both attach stream targets check: the input's layout, a reference
// reading of the whole stream, and the line rules on every chunk.
// Input: byte 0 holds how many chunk sizes follow (low 3 bits) and how many
// stream bytes arrived behind the answer's head (high 5 bits); then the chunk
// sizes; then the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "docker/engine/container_output.hpp"
#include "docker/output_lines.hpp"
#include "utf8_lossy.hpp"

namespace attach_oracle {

using docker::output_item;

struct attach_input {
  std::string_view stream;
  std::size_t head_rest = 0;  // bytes of the stream that came with the head
  std::vector<std::size_t> sizes;
};

inline std::optional<attach_input> decode(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::nullopt;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t size_count = data[0] & 7;
  if (input.size() < 1 + size_count) return std::nullopt;
  attach_input out;
  for (std::size_t i = 0; i < size_count; ++i) out.sizes.push_back(1 + std::size_t{data[1 + i]});
  out.stream = input.substr(1 + size_count);
  out.head_rest = std::min<std::size_t>(data[0] >> 3, out.stream.size());
  return out;
}

inline std::vector<output_item> reference_items(std::string_view stream) {
  std::vector<output_item> items;
  auto end_with = [&](std::string text) {
    items.push_back({output_item::kind::error, std::move(text)});
    items.push_back({});
  };
  for (;;) {
    if (stream.empty()) {
      items.push_back({});
      return items;
    }
    if (stream.size() < 8) {
      end_with("The container's output stream ended inside a frame");
      return items;
    }
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(stream[i]); };
    if (byte(0) > 3 || byte(1) != 0 || byte(2) != 0 || byte(3) != 0) {
      end_with("Malformed frame header in the container's output stream");
      return items;
    }
    const std::uint64_t length = (std::uint64_t{byte(4)} << 24) | (std::uint64_t{byte(5)} << 16) |
                                 (std::uint64_t{byte(6)} << 8) | std::uint64_t{byte(7)};
    if (stream.size() - 8 < length) {
      end_with("The container's output stream ended inside a frame");
      return items;
    }
    items.push_back({output_item::kind::chunk, std::string(stream.substr(8, length))});
    stream.remove_prefix(8 + length);
  }
}

inline bool same(const std::vector<output_item>& a, const std::vector<output_item>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].what != b[i].what || a[i].bytes != b[i].bytes) return false;
  }
  return true;
}

// The JSON writer refuses text that is not UTF-8.
inline bool valid_utf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

inline void check_lines(const std::string& payload) {
  const std::string text = utf8_lossy(payload);
  if (!valid_utf8(text) || utf8_lossy(text) != text) std::abort();
  if (valid_utf8(payload) && text != payload) std::abort();
  const auto lines = docker::split_at_line_feeds(text);
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find('\n') != std::string_view::npos) std::abort();
    if (i != 0) joined += '\n';
    joined += lines[i];
  }
  if (joined != text) std::abort();
}

// The items must match the reference whole and chunked, and every chunk must
// keep the line rules.
template <class Read>
void check(const attach_input& in, Read read) {
  const auto expected = reference_items(in.stream);
  if (!same(read(std::string_view(), in.stream, std::vector<std::size_t>()), expected))
    std::abort();
  const auto chunked =
      read(in.stream.substr(0, in.head_rest), in.stream.substr(in.head_rest), in.sizes);
  if (!same(chunked, expected)) std::abort();
  for (const auto& item : expected) {
    if (item.what == output_item::kind::chunk) check_lines(item.bytes);
  }
}

}  // namespace attach_oracle
