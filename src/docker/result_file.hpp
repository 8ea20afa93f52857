// The result file: the first member of the archive in an engine body, read
// as it arrives into one block of the member's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "docker/tar_member_reader.hpp"
#include "result.hpp"
#include "shell/core/large_block.hpp"

namespace docker {

inline failure result_file_too_large(std::uint64_t limit) {
  return fail("Docker error: The result file is larger than " + std::to_string(limit) + " bytes");
}

// The archive is read into two buffers of this size in turn: the tar reader
// works on one while the other fills, and each hand-over to its thread (a
// wake-up, slow on a busy machine) carries a megabyte, not one piece of the
// body.
inline constexpr std::size_t result_batch_size = std::size_t{1} << 20;

// Over the engine's body or any like it (basic_engine_body). The member goes
// from the body's buffers into the file's bytes; the archive is not held. A member of more than
// `limit` bytes fails with "Docker error: The result file is larger than {limit} bytes" as soon as
// that is known; a broken body with "Docker error: {transport text}". `batch_size` is for tests,
// which read small archives many times.
template <class Body>
boost::asio::awaitable<result<std::string>> read_result_file(
    Body& body, std::uint64_t limit, std::size_t batch_size = result_batch_size) {
  std::string answer;
  std::uint64_t written = 0;
  member_sink sink{
      .expect = [&answer, limit](std::uint64_t size) -> status {
        if (size > limit) return result_file_too_large(limit);
        // One block of the member's size: it is never copied while it
        // grows, and only the part written is touched.
        answer.reserve(static_cast<std::size_t>(size));
        if (answer.capacity() > 0) shell::advise_large_block(answer.data(), answer.capacity());
        return ok_status();
      },
      .write = [&answer, &written, limit](std::span<const std::uint8_t> bytes) -> status {
        written += bytes.size();
        if (written > limit) return result_file_too_large(limit);
        answer.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return ok_status();
      }};
  // Before the reader, which must end (and so stop using them) first.
  std::unique_ptr<char[]> batches[2] = {std::make_unique_for_overwrite<char[]>(batch_size),
                                        std::make_unique_for_overwrite<char[]>(batch_size)};
  first_member_reader reader(std::move(sink));
  auto settle = [&](status outcome) -> result<std::string> {
    if (!outcome) return std::move(outcome).take_failure();
    return std::move(answer);
  };
  for (int current = 0;; current ^= 1) {
    const std::span<char> room(batches[current].get(), batch_size);
    auto got = co_await body.read(room);
    if (!got) co_return fail("Docker error: " + got.error());
    const std::size_t filled = *got;
    const bool ended = filled < room.size();
    // The other buffer is free again once the reader is done with it.
    if (auto outcome = reader.wait()) co_return settle(std::move(*outcome));
    if (filled > 0) {
      reader.offer({reinterpret_cast<const std::uint8_t*>(room.data()), filled});
    }
    if (ended) {
      if (auto outcome = reader.wait()) co_return settle(std::move(*outcome));
      reader.offer({});
      co_return settle(*reader.wait());
    }
  }
}

}  // namespace docker
