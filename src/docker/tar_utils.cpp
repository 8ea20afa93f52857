#include "docker/tar_utils.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <string>

namespace docker {

namespace {

struct archive_closer {
  void operator()(struct archive* a) const { archive_read_free(a); }
};

struct piece_reader {
  const archive_pieces& pieces;
  std::size_t next = 0;
};

// Hands libarchive the next non-empty piece; 0 at the end.
la_ssize_t read_piece(struct archive*, void* state, const void** block) {
  auto& reader = *static_cast<piece_reader*>(state);
  while (reader.next < reader.pieces.size() && reader.pieces[reader.next].empty()) ++reader.next;
  if (reader.next == reader.pieces.size()) return 0;
  const auto& piece = reader.pieces[reader.next++];
  *block = piece.data();
  return static_cast<la_ssize_t>(piece.size());
}

}  // namespace

result<std::vector<std::uint8_t>> read_first_tar_entry(const archive_pieces& archive,
                                                       std::size_t hole_limit) {
  std::unique_ptr<struct archive, archive_closer> reader(archive_read_new());
  if (!reader) return fail("Could not prepare the tar reader");
  archive_read_support_format_tar(reader.get());
  piece_reader pieces{archive};
  if (archive_read_open(reader.get(), &pieces, nullptr, read_piece, nullptr) != ARCHIVE_OK) {
    return fail("Empty TAR file.");
  }
  struct archive_entry* entry = nullptr;
  int found = archive_read_next_header(reader.get(), &entry);
  if (found != ARCHIVE_OK && found != ARCHIVE_WARN) return fail("Empty TAR file.");

  std::vector<std::uint8_t> data;
  std::size_t holes = 0;
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
    std::size_t total = 0;
    for (const auto& piece : archive) total += piece.size();
    data.reserve(std::min(static_cast<std::size_t>(archive_entry_size(entry)), total));
  }
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int got = archive_read_data_block(reader.get(), &block, &size, &offset);
    if (got == ARCHIVE_EOF) return data;
    if (got < ARCHIVE_WARN) {
      const char* text = archive_error_string(reader.get());
      return fail(text ? text : "Could not read the archive's first member");
    }
    // A block lands at its offset. Sparse members leave holes before their
    // blocks (and may end in one), which read as zeros.
    const auto at = static_cast<std::uint64_t>(offset);
    if (offset < 0 || (at > data.size() && at - data.size() > hole_limit - holes)) {
      return fail("The archive's first member has holes of more than " +
                  std::to_string(hole_limit) + " bytes");
    }
    const std::size_t end = static_cast<std::size_t>(at) + size;
    if (end > data.size()) {
      if (at > data.size()) holes += static_cast<std::size_t>(at) - data.size();
      data.resize(end);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    std::copy_n(bytes, size, data.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

}  // namespace docker
