// The data of the first member of a tar archive (ustar, GNU or pax headers).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "result.hpp"

namespace docker {

// The first member's data: a directory or a link gives no bytes. An archive
// without a readable first header fails with "Empty TAR file."; a failure
// while reading the data fails with the reader's text.
result<std::vector<std::uint8_t>> read_first_tar_entry(std::span<const std::uint8_t> archive);

}  // namespace docker
