// Advice to the OS on a large block of memory that is about to be written
// from start to end.
#pragma once

#include <cstddef>

namespace shell {

// Asks for the block to be backed by large pages where the OS offers them:
// a few hundred megabytes of new text then cost a few hundred page faults,
// not tens of thousands. Only advice; the block works the same without it.
// Linux: large_block_linux.cpp; elsewhere large_block_other.cpp (none).
void advise_large_block(void* start, std::size_t size);

}  // namespace shell
