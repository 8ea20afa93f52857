#include "docker/tar_utils.hpp"

#include <archive.h>
#include <archive_entry.h>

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

result<std::vector<std::uint8_t>> read_first_tar_entry(const archive_pieces& archive) {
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
    // Sparse members leave holes, which read as zeros.
    auto at = static_cast<std::size_t>(offset);
    if (data.size() < at) data.resize(at);
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    data.insert(data.end(), bytes, bytes + size);
  }
}

}  // namespace docker
