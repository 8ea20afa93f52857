// The data of the first member of a tar archive (ustar, GNU or pax headers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "result.hpp"

namespace docker {

// A whole archive as the pieces in which it arrived, in order.
using archive_pieces = std::vector<std::vector<std::uint8_t>>;

// The zeros that the holes of a sparse member may add to its data. The
// holes cost nothing in the archive, so without a limit a few header bytes
// could claim any amount of memory.
constexpr std::size_t default_hole_limit = std::size_t{256} << 20;

// The first member's data: a directory or a link gives no bytes. An archive
// without a readable first header fails with "Empty TAR file."; a failure
// while reading the data fails with the reader's text; holes of more than
// `hole_limit` bytes in all fail with "The archive's first member has holes
// of more than {hole_limit} bytes".
result<std::vector<std::uint8_t>> read_first_tar_entry(const archive_pieces& archive,
                                                       std::size_t hole_limit = default_hole_limit);

}  // namespace docker
