#include "shell/core/large_block.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace shell {

void advise_large_block(void* start, std::size_t size) {
  // Only the whole pages inside the block; madvise wants a page-aligned start.
  constexpr std::size_t large_page = std::size_t{2} << 20;
  if (size < 2 * large_page) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace shell
