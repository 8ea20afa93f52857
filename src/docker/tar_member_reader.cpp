#include "docker/tar_member_reader.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>

namespace docker {

// The hand-over between the feeding side and libarchive's read callback on
// the reader's thread.
struct first_member_reader::turns {
  enum class piece_state { none, offered, in_use };

  std::mutex mutex;
  std::condition_variable changed;
  piece_state state = piece_state::none;
  std::span<const std::uint8_t> piece;
  // The empty piece that ends the archive has been offered, and taken.
  bool last_offered = false;
  bool ended = false;
  bool abandoned = false;
  std::optional<status> outcome;
};

namespace {

using turns = first_member_reader::turns;

struct archive_closer {
  void operator()(struct archive* a) const { archive_read_free(a); }
};

// libarchive's read callback: the block it had last is done with, so the
// feeding side may go on; then waits for the next piece. 0 at the end.
la_ssize_t read_piece(struct archive* a, void* state, const void** block) {
  auto& t = *static_cast<turns*>(state);
  std::unique_lock lock(t.mutex);
  if (t.ended) return 0;
  if (t.state == turns::piece_state::in_use) {
    t.state = turns::piece_state::none;
    t.changed.notify_all();
  }
  t.changed.wait(lock, [&] { return t.state == turns::piece_state::offered || t.abandoned; });
  if (t.abandoned) {
    archive_set_error(a, ECANCELED, "The archive was given up");
    return ARCHIVE_FATAL;
  }
  t.state = turns::piece_state::in_use;
  if (t.piece.empty()) t.ended = true;
  *block = t.piece.data();
  return static_cast<la_ssize_t>(t.piece.size());
}

// `count` zeros into the sink.
status write_zeros(member_sink& sink, std::uint64_t count) {
  static const std::array<std::uint8_t, 64 * 1024> zeros{};
  while (count > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, zeros.size()));
    if (auto written = sink.write({zeros.data(), n}); !written) return written;
    count -= n;
  }
  return ok_status();
}

status read_member(turns& t, member_sink& sink, std::size_t hole_limit) {
  std::unique_ptr<struct archive, archive_closer> reader(archive_read_new());
  if (!reader) return fail("Could not prepare the tar reader");
  archive_read_support_format_tar(reader.get());
  if (archive_read_open(reader.get(), &t, nullptr, read_piece, nullptr) != ARCHIVE_OK) {
    return fail("Empty TAR file.");
  }
  struct archive_entry* entry = nullptr;
  int found = archive_read_next_header(reader.get(), &entry);
  if (found != ARCHIVE_OK && found != ARCHIVE_WARN) return fail("Empty TAR file.");
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
    auto expected = sink.expect(static_cast<std::uint64_t>(archive_entry_size(entry)));
    if (!expected) return expected;
  }

  // Data goes out in order. Sparse members leave holes before their blocks
  // (and may end in one), which read as zeros.
  std::uint64_t written = 0;
  std::uint64_t holes = 0;
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int got = archive_read_data_block(reader.get(), &block, &size, &offset);
    if (got == ARCHIVE_EOF) return ok_status();
    if (got < ARCHIVE_WARN) {
      const char* text = archive_error_string(reader.get());
      return fail(text ? text : "Could not read the archive's first member");
    }
    if (offset < 0 || static_cast<std::uint64_t>(offset) < written) {
      return fail("The archive's first member has blocks out of order");
    }
    const std::uint64_t hole = static_cast<std::uint64_t>(offset) - written;
    if (hole > hole_limit - holes) {
      return fail("The archive's first member has holes of more than " +
                  std::to_string(hole_limit) + " bytes");
    }
    holes += hole;
    if (auto zeros = write_zeros(sink, hole); !zeros) return zeros;
    if (size > 0) {
      if (auto data = sink.write({static_cast<const std::uint8_t*>(block), size}); !data)
        return data;
    }
    written = static_cast<std::uint64_t>(offset) + size;
  }
}

}  // namespace

first_member_reader::first_member_reader(member_sink sink, std::size_t hole_limit)
    : m_turns(std::make_unique<turns>()) {
  m_thread = std::thread([t = m_turns.get(), sink = std::move(sink), hole_limit]() mutable {
    status outcome = ok_status();
    try {
      outcome = read_member(*t, sink, hole_limit);
    } catch (const std::exception& e) {
      outcome = fail(std::string("Could not read the archive's first member: ") + e.what());
    }
    std::lock_guard lock(t->mutex);
    t->outcome = std::move(outcome);
    t->changed.notify_all();
  });
}

first_member_reader::~first_member_reader() {
  {
    std::lock_guard lock(m_turns->mutex);
    m_turns->abandoned = true;
    m_turns->changed.notify_all();
  }
  m_thread.join();
}

void first_member_reader::offer(std::span<const std::uint8_t> piece) {
  std::lock_guard lock(m_turns->mutex);
  turns& t = *m_turns;
  if (t.outcome) return;
  t.piece = piece;
  t.state = turns::piece_state::offered;
  t.last_offered = piece.empty();
  t.changed.notify_all();
}

std::optional<status> first_member_reader::wait() {
  std::unique_lock lock(m_turns->mutex);
  turns& t = *m_turns;
  // After the end the reader takes no more pieces, so only its outcome is
  // awaited.
  t.changed.wait(
      lock, [&] { return t.outcome || (!t.last_offered && t.state == turns::piece_state::none); });
  return t.outcome;
}

}  // namespace docker
