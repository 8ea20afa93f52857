// The engine's multiplexed attach stream of a container without a terminal:
// frames of an 8-byte header (stream kind, three zero bytes, payload length
// as a big-endian 32-bit number) and the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace docker {

struct frame_scan {
  enum class state { need_more, frame, malformed } found = state::need_more;
  std::string_view payload;  // for a frame
  std::uint8_t stream = 0;   // for a frame: the header's stream kind, 0 to 3
  std::size_t consumed = 0;  // header and payload, for a frame
};

// Looks at the bytes buffered so far for one whole frame at their front.
frame_scan scan_frame(std::string_view buffered);

}  // namespace docker
