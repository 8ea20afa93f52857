/*
 * Checks that the first member of a tar archive, and nothing after it, comes out of a stream of
 * arbitrary pieces. Archives are built in memory, by libarchive or by hand for sparse files, and
 * most checks read them through first_member. The last three tests drive the reader themselves:
 * offer hands over a piece, then wait gives the outcome, or nothing while more input is needed.
 * The reader reports through two callbacks, one told the member's size and one given its bytes,
 * and either can end the read by failing.
 */
#include "docker/tar_member_reader.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "first_member_bytes.hpp"

namespace {

// Name and data alone make a regular file. The data is written only for regular files, and the
// link target is used only for symbolic links.
struct member {
  std::string name;
  std::string data;
  mode_t type = AE_IFREG;
  std::string link_target = {};
};

// A tar archive written by libarchive in the given format.
std::vector<std::uint8_t> make_tar(int format, const std::vector<member>& members) {
  // libarchive writes straight into this buffer, so it must not be resized before the archive is
  // closed, and the members with their headers must fit in 1 MiB. The largest member used here is
  // 512 KiB.
  std::vector<std::uint8_t> out(1 << 20);
  size_t used = 0;
  struct archive* a = archive_write_new();
  archive_write_set_format(a, format);
  // Keeps the last block from being padded to the full record size, so the archive stops after its
  // own end blocks.
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open_memory(a, out.data(), out.size(), &used);
  for (const auto& m : members) {
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.name.c_str());
    archive_entry_set_filetype(e, m.type);
    archive_entry_set_perm(e, 0644);
    if (m.type == AE_IFLNK) archive_entry_set_symlink(e, m.link_target.c_str());
    // Folders and links are given size 0, since no data follows their headers.
    archive_entry_set_size(e, m.type == AE_IFREG ? static_cast<la_int64_t>(m.data.size()) : 0);
    archive_write_header(a, e);
    if (m.type == AE_IFREG) archive_write_data(a, m.data.data(), m.data.size());
    archive_entry_free(e);
  }
  // Closing writes the end blocks, so the used count is final only after this.
  archive_write_close(a);
  archive_write_free(a);
  out.resize(used);
  return out;
}

// The first member of the archive handed over in pieces of `size` bytes, as
// it may come from the engine.
result<std::vector<std::uint8_t>> first_member(const std::vector<std::uint8_t>& archive,
                                               std::size_t hole_limit = docker::default_hole_limit,
                                               std::size_t size = 700) {
  return test_support::first_member_bytes(archive, size, hole_limit);
}

// Copies by range, so zero bytes survive; the sparse test compares a thousand of them.
std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(TarMemberReader, FirstMemberOfEachHeaderFormat) {
  // Longer than the 100-byte name field of a tar header, so the name travels in an extra record
  // that the reader must pass before it reaches the member.
  const std::string long_name(150, 'n');
  const int formats[] = {ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FORMAT_TAR_GNUTAR,
                         ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FORMAT_TAR_PAX_INTERCHANGE};
  for (int format : formats) {
    auto plain =
        first_member(make_tar(format, {{"result.json", "{\"a\":1}"}, {"second", "not this"}}));
    ASSERT_TRUE(plain.ok()) << format << ": " << plain.error();
    EXPECT_EQ(text_of(*plain), "{\"a\":1}");
  }
  // Plain ustar is left out because it can split a long name only at a slash, and this name has
  // none.
  for (int format : {ARCHIVE_FORMAT_TAR_GNUTAR, ARCHIVE_FORMAT_TAR_PAX_INTERCHANGE}) {
    auto named = first_member(make_tar(format, {{long_name, "long one"}}));
    ASSERT_TRUE(named.ok()) << named.error();
    EXPECT_EQ(text_of(*named), "long one");
  }
}

// A folder does not lead on to the file inside it, nor a link to its target: those are later
// members. Success with no bytes is the answer, not an error.
TEST(TarMemberReader, FoldersLinksAndEmptyFilesGiveNoBytes) {
  const std::vector<std::vector<member>> cases = {
      {{"empty.txt", ""}},
      {{"dir", "", AE_IFDIR}, {"dir/file", "inside"}},
      {{"link", "", AE_IFLNK, "target"}, {"target", "data"}},
  };
  for (const auto& members : cases) {
    auto got = first_member(make_tar(ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, members));
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_TRUE(got->empty()) << members.front().name;
  }
}

TEST(TarMemberReader, ArchivesWithoutAReadableFirstHeaderAreEmpty) {
  auto good = make_tar(ARCHIVE_FORMAT_TAR_USTAR, {{"f", "data"}});
  auto bad_checksum = good;
  // Turns the name "f" into "F" without updating the checksum, so the header no longer matches it.
  bad_checksum[0] ^= 0x20;
  // In turn: no input at all, two zero blocks that mark the end of an archive, the damaged header,
  // and a header cut at 100 of its 512 bytes.
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},
      std::vector<std::uint8_t>(1024, 0),
      bad_checksum,
      std::vector<std::uint8_t>(good.begin(), good.begin() + 100),
  };
  for (const auto& archive : cases) {
    auto got = first_member(archive);
    ASSERT_FALSE(got.ok()) << archive.size();
    EXPECT_EQ(got.error(), "Empty TAR file.");
  }
}

TEST(TarMemberReader, DataCutShortFailsWithTheReadersText) {
  auto archive = make_tar(ARCHIVE_FORMAT_TAR_USTAR, {{"f", std::string(4096, 'x')}});
  // Keeps the header block and 1000 of the 4096 data bytes, so the failure comes after a good
  // header and must not be reported as an empty archive.
  archive.resize(512 + 1000);
  auto got = first_member(archive);
  ASSERT_FALSE(got.ok());
  EXPECT_NE(got.error(), "Empty TAR file.");
  EXPECT_FALSE(got.error().empty());
}

// An old GNU sparse member (type 'S'): `data` at `offset` of a file of
// `real_size` bytes, zeros elsewhere.
std::vector<std::uint8_t> make_sparse_tar(std::uint64_t real_size, std::uint64_t offset,
                                          const std::string& data) {
  std::vector<std::uint8_t> out(512 * 4, 0);  // header, data block, two end blocks
  auto put = [&](std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), out.begin() + static_cast<long>(at));
  };
  // Pads with zeros to the given digits: 0644 in 7 digits is "0000644". The field's remaining byte
  // keeps the zero it was filled with and ends the number.
  auto octal = [](std::uint64_t value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*llo", digits, static_cast<unsigned long long>(value));
    return std::string(text);
  };
  put(0, "sparse");
  put(100, octal(0644, 7));
  put(108, octal(0, 7));
  put(116, octal(0, 7));
  // This is the size stored in the archive, the data alone; the size with the holes goes in at
  // 483.
  put(124, octal(data.size(), 11));
  put(136, octal(0, 11));
  out[156] = 'S';
  put(257, "ustar  ");
  // The one entry of the sparse map: where the data lies in the expanded file, then its length.
  put(386, octal(offset, 11));
  put(398, octal(data.size(), 11));
  put(483, octal(real_size, 11));
  // The checksum is summed with its own field read as eight spaces, so this comes after the other
  // header fields are set and before the sum. The digits then overwrite the first six.
  put(148, "        ");
  unsigned sum = 0;
  for (std::size_t i = 0; i < 512; ++i) sum += out[i];
  put(148, octal(sum, 6));
  out[154] = 0;
  // The data must fit in one 512-byte block, or it would run into the end blocks.
  put(512, data);
  return out;
}

TEST(TarMemberReader, SparseHolesReadAsZerosUpToTheLimit) {
  auto small = first_member(make_sparse_tar(1004, 1000, "data"));
  ASSERT_TRUE(small.ok()) << small.error();
  ASSERT_EQ(small->size(), 1004u);
  EXPECT_EQ(text_of(*small), std::string(1000, '\0') + "data");

  // The hole is 1000 bytes, one more than allowed.
  auto over = first_member(make_sparse_tar(1004, 1000, "data"), 999);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "The archive's first member has holes of more than 999 bytes");

  // One header block claims four gigabytes of zeros.
  const std::uint64_t hole = std::uint64_t{1} << 32;
  // In octal this hole is 40000000000, just the eleven digits that the field holds.
  auto huge = first_member(make_sparse_tar(hole + 4, hole, "data"));
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error(), "The archive's first member has holes of more than " +
                              std::to_string(docker::default_hole_limit) + " bytes");
}

TEST(TarMemberReader, AnyPieceSizeGivesTheSameData) {
  std::string data;
  // The values repeat only after 256 bytes, so data shifted by any other distance shows up in the
  // comparison.
  for (int i = 0; i < 5000; ++i) data.push_back(static_cast<char>(i * 7));
  auto archive = make_tar(ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, {{"f", data}, {"g", "second"}});
  // One byte cuts every field, 511 drifts against the 512-byte blocks, 512 matches them, 4096
  // covers several, and the last size gives everything at once.
  for (std::size_t size :
       {std::size_t{1}, std::size_t{511}, std::size_t{512}, std::size_t{4096}, archive.size()}) {
    auto got = first_member(archive, docker::default_hole_limit, size);
    ASSERT_TRUE(got.ok()) << size << ": " << got.error();
    EXPECT_EQ(text_of(*got), data) << size;
  }
}

TEST(TarMemberReader, AnswersOnceTheFirstMemberIsReadWithoutTheRest) {
  auto archive = make_tar(ARCHIVE_FORMAT_TAR_USTAR,
                          {{"small", "result"}, {"big", std::string(512 * 1024, 'b')}});
  std::string got;
  std::optional<std::uint64_t> expected;
  // The callbacks write to the two variables above by reference, so those are declared first and
  // outlive the reader.
  docker::first_member_reader reader({.expect =
                                          [&](std::uint64_t size) {
                                            expected = size;
                                            return ok_status();
                                          },
                                      .write =
                                          [&](std::span<const std::uint8_t> bytes) {
                                            got.append(bytes.begin(), bytes.end());
                                            return ok_status();
                                          }});
  std::optional<status> outcome;
  std::size_t fed = 0;
  while (!outcome && fed < archive.size()) {
    reader.offer(std::span(archive).subspan(fed, 1024));
    outcome = reader.wait();
    fed += 1024;
  }
  ASSERT_TRUE(outcome && outcome->ok());
  // The first piece holds the 512-byte header and the block with the six data bytes, so the big
  // member is never needed.
  EXPECT_EQ(fed, 1024u);
  EXPECT_EQ(expected, 6u);
  EXPECT_EQ(got, "result");
  // Later pieces get the same outcome.
  reader.offer(std::span(archive).subspan(1024, 1024));
  EXPECT_TRUE(reader.wait().has_value());
}

TEST(TarMemberReader, ASinkFailureEndsTheReadWithItsText) {
  auto archive = make_tar(ARCHIVE_FORMAT_TAR_USTAR, {{"f", std::string(3000, 'x')}});
  struct sink_case {
    bool expect_fails;
    std::string text;
  };
  // The first case refuses the announced size; the second accepts it and refuses the bytes. Either
  // text must come back unchanged.
  for (const auto& c : {sink_case{true, "too big"}, sink_case{false, "no room"}}) {
    docker::first_member_reader reader(
        {.expect =
             [&](std::uint64_t) { return c.expect_fails ? status(fail(c.text)) : ok_status(); },
         .write = [&](std::span<const std::uint8_t>) { return status(fail(c.text)); }});
    reader.offer(archive);
    auto outcome = reader.wait();
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error(), c.text);
  }
}

TEST(TarMemberReader, AReadGivenUpMidwayEndsItsThread) {
  auto archive = make_tar(ARCHIVE_FORMAT_TAR_USTAR, {{"f", std::string(3000, 'x')}});
  // Stops before any input, inside the header, and after 512 of the 3000 data bytes. None of these
  // yields an outcome, so the reader is destroyed in mid-read at the end of each round, and its
  // destructor must return for the test to finish.
  for (std::size_t fed : {std::size_t{0}, std::size_t{100}, std::size_t{1024}}) {
    std::size_t written = 0;
    docker::first_member_reader reader({.expect = [](std::uint64_t) { return ok_status(); },
                                        .write =
                                            [&](std::span<const std::uint8_t> bytes) {
                                              written += bytes.size();
                                              return ok_status();
                                            }});
    if (fed > 0) {
      reader.offer(std::span(archive).first(fed));
      EXPECT_FALSE(reader.wait().has_value());
    }
  }
}

}  // namespace
