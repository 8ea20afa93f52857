// The data of the first member of a tar archive (ustar, GNU or pax headers).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "result.hpp"

namespace docker {

// A whole archive as the pieces in which it arrived, in order.
using archive_pieces = std::vector<std::vector<std::uint8_t>>;

// The first member's data: a directory or a link gives no bytes. An archive
// without a readable first header fails with "Empty TAR file."; a failure
// while reading the data fails with the reader's text.
result<std::vector<std::uint8_t>> read_first_tar_entry(const archive_pieces& archive);

}  // namespace docker
