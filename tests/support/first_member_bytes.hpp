// The first member of an archive read by docker::first_member_reader from
// pieces of a given size, as bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "docker/tar_member_reader.hpp"

namespace test_support {

inline result<std::vector<std::uint8_t>> first_member_bytes(
    std::span<const std::uint8_t> archive, std::size_t piece_size,
    std::size_t hole_limit = docker::default_hole_limit) {
  std::vector<std::uint8_t> data;
  docker::member_sink sink{.expect = [](std::uint64_t) { return ok_status(); },
                           .write =
                               [&data](std::span<const std::uint8_t> bytes) {
                                 data.insert(data.end(), bytes.begin(), bytes.end());
                                 return ok_status();
                               }};
  docker::first_member_reader reader(std::move(sink), hole_limit);
  std::optional<status> outcome;
  for (std::size_t at = 0; !outcome && at < archive.size(); at += piece_size) {
    reader.offer(archive.subspan(at, std::min(piece_size, archive.size() - at)));
    outcome = reader.wait();
  }
  if (!outcome) {
    reader.offer({});
    outcome = reader.wait();
  }
  if (!*outcome) return std::move(*outcome).take_failure();
  return data;
}

}  // namespace test_support
