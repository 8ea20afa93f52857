#include "api/reply_text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DecodeReplyText, FollowsTheCharsetLabel) {
  struct row {
    const char* content_type;
    std::string body;
    std::string text;
  };
  const row rows[] = {
      {"application/json", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"", "plain", "plain"},
      {"application/json; charset=utf-8", "\xe2\x82\xac", "\xe2\x82\xac"},
      {"application/json; charset=windows-1252", "caf\xe9 \x80", "caf\xc3\xa9 \xe2\x82\xac"},
      // Latin-1 and ASCII labels mean windows-1252; bytes 0x81 and 0x8D stand for themselves.
      {"application/json;charset=\"ISO-8859-1\"", "\x80\x81\x8d", "\xe2\x82\xac\xc2\x81\xc2\x8d"},
      {"text/plain; format=x; CHARSET = US-ASCII ", "\xe9", "\xc3\xa9"},
      {"application/json; charset=iso-8859-2", "\xb1", "\xc4\x85"},
      {"application/json; charset=koi8-r", "\xc1", "\xd0\xb0"},
      {"application/json; charset=shift_jis", "\x82\xa0", "\xe3\x81\x82"},
      {"application/json; charset=utf-16le", std::string("a\0b\0", 4), "ab"},
      {"application/json; charset=x-unknown", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"application/json; charset=iso-2022-kr", "anything", "\xef\xbf\xbd"},
      // A byte-order mark wins over the label and is dropped.
      {"application/json; charset=windows-1252", "\xef\xbb\xbf\xc3\xa9", "\xc3\xa9"},
      {"application/json", std::string("\xff\xfe\x61\0", 4), "a"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(api::decode_reply_text(r.content_type, r.body), r.text) << r.content_type;
  }
}

TEST(DecodeReplyText, ReplacesWhatDoesNotDecode) {
  const std::string fffd = "\xef\xbf\xbd";
  struct row {
    const char* content_type;
    std::string body;
    std::string text;
  };
  const row rows[] = {
      {"application/json", "a\xff\x62", "a" + fffd + "b"},
      // Cut off at the end.
      {"application/json", "\xc3", fffd},
      // One mark for the valid start of a sequence.
      {"application/json", "\xe2\x82\x78", fffd + "x"},
      // A surrogate is no character.
      {"application/json", "\xed\xa0\x80", fffd + fffd + fffd},
      {"application/json", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"application/json; charset=shift_jis", "a\x82", "a" + fffd},  // a lead byte at the end
  };
  for (const auto& r : rows) {
    EXPECT_EQ(api::decode_reply_text(r.content_type, r.body), r.text) << r.content_type;
  }
}

}  // namespace
