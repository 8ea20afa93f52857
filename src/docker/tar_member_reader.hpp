// The data of the first member of a tar archive (ustar, GNU or pax headers)
// that arrives in pieces, read by libarchive as the pieces come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>

#include "result.hpp"

namespace docker {

// The zeros that the holes of a sparse member may add to its data. The
// holes cost nothing in the archive, so without a limit a few header bytes
// could claim any amount of memory.
constexpr std::size_t default_hole_limit = std::size_t{256} << 20;

// Where the first member's data goes. A failure of either ends the read with
// its text.
struct member_sink {
  // The size the member's header gives (holes included), before its data;
  // not called when the header gives none.
  std::function<status(std::uint64_t size)> expect;
  // The member's data in order, holes as zeros.
  std::function<status(std::span<const std::uint8_t> bytes)> write;
};

// Reads the first member of an archive handed over piece by piece. libarchive
// pulls the pieces through its read callback, so it runs on a thread of its
// own; the sink is called there, one call at a time, and the hand-over of
// each piece orders it with the feeding side.
// A directory or a link gives no data. An archive without a readable first
// header fails with "Empty TAR file."; a failure while reading the data fails
// with the reader's text; holes of more than `hole_limit` bytes in all fail
// with "The archive's first member has holes of more than {hole_limit} bytes".
class first_member_reader {
 public:
  explicit first_member_reader(member_sink sink, std::size_t hole_limit = default_hole_limit);
  // An unfinished read is given up; waits for the reader's thread, which is
  // then only waiting for a piece.
  ~first_member_reader();
  first_member_reader(const first_member_reader&) = delete;
  first_member_reader& operator=(const first_member_reader&) = delete;

  // Hands over the next piece, or the end of the archive with an empty
  // piece, without waiting: the reader works on it meanwhile, so the next
  // piece can be fetched at the same time. The piece must stay as it is
  // until wait() returns; wait() for the piece before comes first.
  void offer(std::span<const std::uint8_t> piece);
  // Waits until the reader is done with the piece offered last. Nothing
  // while the reader wants more; the outcome once the member has been read
  // or the read failed (the rest of the archive is then not needed).
  std::optional<status> wait();

  struct turns;

 private:
  std::unique_ptr<turns> m_turns;
  std::thread m_thread;
};

}  // namespace docker
