#include "docker/engine/attach_frames.hpp"

#include <cstdint>

namespace docker {

frame_scan scan_frame(std::string_view buffered) {
  constexpr std::size_t header_size = 8;
  if (buffered.size() < header_size) return {};
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(buffered[i]); };
  // Kinds: 0 standard input, 1 standard output, 2 standard error, 3 the
  // engine's own error text.
  if (byte(0) > 3 || byte(1) != 0 || byte(2) != 0 || byte(3) != 0) {
    return {frame_scan::state::malformed, {}, 0, 0};
  }
  std::size_t length = (std::size_t{byte(4)} << 24) | (std::size_t{byte(5)} << 16) |
                       (std::size_t{byte(6)} << 8) | std::size_t{byte(7)};
  if (buffered.size() - header_size < length) return {};
  return {frame_scan::state::frame, buffered.substr(header_size, length), byte(0),
          header_size + length};
}

}  // namespace docker
