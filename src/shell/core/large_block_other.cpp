#include "shell/core/large_block.hpp"

namespace shell {

void advise_large_block(void*, std::size_t) {}

}  // namespace shell
