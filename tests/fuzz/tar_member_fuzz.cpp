// The engine's tar archive of a container path, as the result download reads
// it. The first input byte chooses the size of the pieces in which the rest
// arrives. The oracle: an answer (data or a non-empty error text) without a
// crash; the same answer whole and in pieces; no header without a whole
// 512-byte block; and data no larger than the archive plus the zero-filled
// holes that a sparse member is allowed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "first_member_bytes.hpp"

namespace {

constexpr std::size_t hole_limit = 1 << 20;

bool same(const result<std::vector<std::uint8_t>>& a, const result<std::vector<std::uint8_t>>& b) {
  if (a.ok() != b.ok()) return false;
  return a.ok() ? *a == *b : a.error() == b.error();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + std::size_t{data[0]} * 4;
  const std::uint8_t* archive = data + 1;
  const std::size_t length = size - 1;

  const std::span<const std::uint8_t> whole(archive, length);
  auto first =
      test_support::first_member_bytes(whole, std::max<std::size_t>(length, 1), hole_limit);
  auto again = test_support::first_member_bytes(whole, piece, hole_limit);
  if (!same(first, again)) std::abort();
  if (!first.ok()) {
    if (first.error().empty()) std::abort();
    return 0;
  }
  if (length < 512) std::abort();
  if (first->size() > length + hole_limit) std::abort();
  return 0;
}
