/*
 * Checks the helpers that turn raw container output into text and lines: wording of durations,
 * lossy UTF-8 decoding, cutting at line feeds, spotting a result line, and splitting the attach
 * stream into frames. The tests call these functions directly on bytes written out here, so no
 * engine runs and the tests share no state. Progress between calls lives in two places: an
 * unfinished_line remembers the pieces it was given, while a frame scan leaves it to the caller to
 * move on by the consumed count.
 */
#include "docker/output_lines.hpp"
#include "utf8_lossy.hpp"

#include <gtest/gtest.h>

#include "docker/engine/attach_frames.hpp"
#include "docker/engine/duration_text.hpp"
#include "scripted_engine.hpp"

namespace {

using namespace std::chrono_literals;
using docker_test::attach_frame;

// The unit is the largest one that the duration reaches, seconds at most, and trailing zeros of
// the fraction are dropped: 5,001,000 ns reaches a millisecond and reads 5.001ms, while 600s does
// not turn into minutes. Zero still needs a unit and gets ns.
TEST(DurationText, WritesTheLargestUnitWithItsFraction) {
  const std::pair<std::chrono::nanoseconds, std::string> cases[] = {
      {600s, "600s"},
      {1500ms, "1.5s"},
      {5'001'000ns, "5.001ms"},
      {250'000ns, "250\xC2\xB5s"},
      {0ns, "0ns"},
      {999ns, "999ns"},
      {1'000'000'001ns, "1.000000001s"},
      {1'234'567ns, "1.234567ms"},
      {1'500ns, "1.5\xC2\xB5s"},
      {1ms, "1ms"},
  };
  for (const auto& [duration, text] : cases) EXPECT_EQ(docker::duration_text(duration), text);
}

// Minutes are used only when nothing is left over: 1200 s is 20 times 60, but 90 s is one and a
// half minutes and stays in seconds. Exactly one minute takes the singular.
TEST(DurationText, LimitsInWholeMinutesReadAsMinutes) {
  EXPECT_EQ(docker::limit_text(1200s), "20 minutes");
  EXPECT_EQ(docker::limit_text(60s), "1 minute");
  EXPECT_EQ(docker::limit_text(90s), "90s");
  EXPECT_EQ(docker::limit_text(2s), "2s");
}

TEST(OutputLines, InvalidUtf8BecomesReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  // A cut but valid prefix gives one replacement: E2 82 could still become a three-byte character.
  // ED A0 and C0 can start none, so each of their bytes is replaced separately. The literal with
  // FF is split because the hex escape would otherwise take in the letter b.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xC3", fffd},         // a character cut at the chunk's end
      {"\xA9z", fffd + "z"},  // its continuation in the next chunk
      {"\xE2\x82", fffd},     // one replacement for the truncated prefix
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"\xED\xA0\x80", fffd + fffd + fffd},  // a surrogate is not UTF-8
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC0\xAF", fffd + fffd},  // overlong
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(utf8_lossy(bytes), text);
    // A temporary string must give the same text as the const one above.
    EXPECT_EQ(utf8_lossy(std::string(bytes)), text) << "taken over";
  }
}

// The number of pieces is the number of line feeds plus one, so empty input gives one empty piece,
// and text ending in a line feed gives an empty last piece. Carriage returns stay in their piece.
TEST(OutputLines, LineFeedsCutPiecesAndEmptyOnesCount) {
  using pieces = std::vector<std::string_view>;
  EXPECT_EQ(docker::split_at_line_feeds("a\n\nb"), (pieces{"a", "", "b"}));
  EXPECT_EQ(docker::split_at_line_feeds("a\n"), (pieces{"a", ""}));
  EXPECT_EQ(docker::split_at_line_feeds(""), (pieces{""}));
  EXPECT_EQ(docker::split_at_line_feeds("x\r\ny\r\n"), (pieces{"x\r", "y\r", ""}));
}

// The words are looked for as plain substrings, not as JSON keys or values: "unsuccessful" holds
// "success" and "output_path" holds "output", so the second line passes.
TEST(OutputLines, SuccessNeedsAllThreeWordsInLowerCase) {
  EXPECT_TRUE(docker::is_success_line(R"({"status":"success","output":1})"));
  EXPECT_TRUE(docker::is_success_line(R"({"output_path":"/x","status":"unsuccessful"})"));
  EXPECT_FALSE(docker::is_success_line(R"({"Output":1,"status":"success"})"));
  EXPECT_FALSE(docker::is_success_line(R"({"output":1,"STATUS":"success"})"));
  EXPECT_FALSE(docker::is_success_line(R"({"output":1,"status":"Success"})"));
  EXPECT_FALSE(docker::is_success_line(R"({"status":"success"})"));
}

TEST(OutputLines, AWholeResultLineIsOneJsonValueThatPassesTheSuccessTest) {
  // Passing the word test is not enough: the bytes must also parse as one value with only white
  // space after it. A carriage return counts as such. The shape is free, so an array of the three
  // words passes, and a number too large for 64 bits does not spoil the line.
  const std::pair<std::string, bool> cases[] = {
      {R"({"status":"success","output":1})", true},
      {R"({"status":"success","output":1})"
       "\r",
       true},
      {R"(["output","status","success"])", true},
      {R"({"status":"success","output":1)", false},
      {R"({"status":"success","output":1}after)", false},
      {R"({"status":"running","output":1})", false},
      {"output status success", false},
      {"{\"status\":\"success\",\"output\":\"caf\xC3", false},
      {R"({"status":"success","output":123456789012345678901234567890})", true},
      // A NUL byte is no white space.
      {std::string(R"({"status":"success","output":1})") + '\0', false},
      {std::string(R"({"status":"success","output":123456789012345678901234567890})") + '\0',
       false},
  };
  for (const auto& [bytes, whole] : cases)
    EXPECT_EQ(docker::is_whole_result_line(bytes), whole) << bytes;
}

// The pieces of one line, fed in turn; the piece at which the line became a
// whole result line (its index from 1), or 0 for none.
TEST(OutputLines, ALineGrownPieceByPieceIsTakenWhenItClosesAWholeResult) {
  struct grow_case {
    std::string label;
    std::vector<std::string> pieces;
    std::size_t whole_at;
  };
  const std::string mark = "\xEF\xBB\xBF";
  // The scan has to carry its state over the cuts. In the escape case the first piece ends in a
  // backslash, so the quote opening the next piece belongs to the string and does not close it.
  // Brackets inside strings do not count towards nesting.
  const grow_case cases[] = {
      {"closed by the last piece", {R"({"status":"success",)", R"("output":1})"}, 2},
      {"whole in one piece, blanks around",
       {" \t"
        R"({"status":"success","output":1})"
        "\r"},
       1},
      {"a brace and an escaped quote inside strings",
       {R"({"status":"success","output":"}\")", R"(\"]"})"},
       2},
      {"an escape cut between pieces", {R"({"status":"success","output":"a\)", R"("b"})"}, 2},
      {"nested values", {R"({"status":"success","output":{"a":[1,)", R"({"b":2}]}})"}, 2},
      {"a string that holds the words", {R"("output status )", R"(success")"}, 2},
      {"a byte-order mark cut in two",
       {"\xEF\xBB",
        "\xBF"
        R"({"status":"success","output":1})"},
       2},
      {"a mark after a blank is no mark", {" " + mark + R"({"status":"success","output":1})"}, 0},
      {"closed without the words", {R"({"status":"running"})", R"( "output success")"}, 0},
      {"more after the close",
       {R"({"status":"success","output":1})"
        " x",
        "}"},
       0},
      {"closed, then blanks only", {R"({"status":"success","output":1})", " "}, 1},
      {"closed, then a NUL", {std::string(R"({"status":"success","output":1})") + '\0'}, 0},
      {"not JSON though it closes", {R"({"status":"success","output":})"}, 0},
      {"a number first", {R"(1 {"status":"success","output":1})"}, 0},
      {"still open", {R"({"status":"success","output":"}")", R"(,"more":[)"}, 0},
      {"a character cut in two", {"{\"status\":\"success\",\"output\":\"caf\xC3", "\xA9\"}"}, 2},
  };
  for (const auto& c : cases) {
    docker::unfinished_line line;
    std::size_t whole_at = 0;
    std::string all;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      all += c.pieces[i];
      // The call stands first in the condition so that later pieces are still fed once an index is
      // noted; only the first success is kept.
      if (docker::grow_line(line, c.pieces[i]) && whole_at == 0) whole_at = i + 1;
    }
    EXPECT_EQ(whole_at, c.whole_at) << c.label;
    // The line keeps its bytes unchanged, byte-order mark and blanks included, even when it never
    // becomes a result.
    EXPECT_EQ(line.bytes, all) << c.label;
  }
}

TEST(AttachFrames, ScansWholeFramesAndRefusesBadHeaders) {
  using state = docker::frame_scan::state;
  auto two = attach_frame("hello\n") + attach_frame("oops", 2);
  auto first = docker::scan_frame(two);
  ASSERT_EQ(first.found, state::frame);
  EXPECT_EQ(first.payload, "hello\n");
  // The header takes 8 bytes and "hello\n" 6, so the next frame starts at 14.
  EXPECT_EQ(first.consumed, 14u);
  EXPECT_EQ(first.stream, 1);
  auto second = docker::scan_frame(std::string_view(two).substr(first.consumed));
  ASSERT_EQ(second.found, state::frame);
  EXPECT_EQ(second.payload, "oops");
  EXPECT_EQ(second.stream, 2);

  // The whole frame is 11 bytes, so the payload's last byte is lacking.
  EXPECT_EQ(docker::scan_frame(attach_frame("abc").substr(0, 10)).found, state::need_more);
  EXPECT_EQ(docker::scan_frame(std::string("\x01\x00\x00", 3)).found, state::need_more);
  EXPECT_EQ(docker::scan_frame(attach_frame("")).found, state::frame);
  EXPECT_EQ(docker::scan_frame("garbage!garbage!").found, state::malformed);
  // The size and payload agree here; the nonzero third byte alone makes the header bad.
  EXPECT_EQ(docker::scan_frame(std::string("\x01\x00\x01\x00\x00\x00\x00\x01x", 9)).found,
            state::malformed);
  EXPECT_EQ(docker::scan_frame(attach_frame("x", 7)).found, state::malformed);
}

}  // namespace
