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

constexpr std::size_t read_block = 1024 * 1024;

}  // namespace

result<std::vector<std::uint8_t>> read_first_tar_entry(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<struct archive, archive_closer> reader(archive_read_new());
  if (!reader) return fail("Could not prepare the tar reader");
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return fail("Empty TAR file.");
  }
  struct archive_entry* entry = nullptr;
  int found = archive_read_next_header(reader.get(), &entry);
  if (found != ARCHIVE_OK && found != ARCHIVE_WARN) return fail("Empty TAR file.");

  std::vector<std::uint8_t> data;
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
    auto size = static_cast<std::size_t>(archive_entry_size(entry));
    data.reserve(std::min(size, bytes.size()));
  }
  for (;;) {
    std::size_t filled = data.size();
    data.resize(filled + read_block);
    la_ssize_t got = archive_read_data(reader.get(), data.data() + filled, read_block);
    if (got < 0) {
      const char* text = archive_error_string(reader.get());
      return fail(text ? text : "Could not read the archive's first member");
    }
    data.resize(filled + static_cast<std::size_t>(got));
    if (got == 0) return data;
  }
}

}  // namespace docker
