#include "utf8_lossy.hpp"

#include <simdjson.h>

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool in(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

// The length of the valid sequence at the front of `rest`, or, as a negative
// number, how many bytes form the maximal invalid prefix to replace.
int sequence_length(std::string_view rest) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  int need;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (in(lead, 0xC2, 0xDF)) {
    need = 1;
  } else if (lead == 0xE0) {
    need = 2, low = 0xA0;
  } else if (in(lead, 0xE1, 0xEC) || in(lead, 0xEE, 0xEF)) {
    need = 2;
  } else if (lead == 0xED) {
    need = 2, high = 0x9F;
  } else if (lead == 0xF0) {
    need = 3, low = 0x90;
  } else if (in(lead, 0xF1, 0xF3)) {
    need = 3;
  } else if (lead == 0xF4) {
    need = 3, high = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i <= need; ++i) {
    if (static_cast<std::size_t>(i) >= rest.size()) return -i;
    unsigned char c = byte(i);
    bool ok = i == 1 ? in(c, low, high) : in(c, 0x80, 0xBF);
    if (!ok) return -i;
  }
  return need + 1;
}

// Appends the bytes to `text`, each maximal invalid sequence as U+FFFD.
void repair(std::string_view bytes, std::string& text) {
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII go over whole.
    std::size_t ascii = i;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    text.append(bytes.substr(i, ascii - i));
    i = ascii;
    if (i == bytes.size()) break;
    int length = sequence_length(bytes.substr(i));
    if (length > 0) {
      text.append(bytes.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
    } else {
      text.append(replacement);
      i += static_cast<std::size_t>(-length);
    }
  }
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  // Nearly every text is valid already: checked at gigabytes a second and
  // copied whole.
  if (simdjson::validate_utf8(bytes.data(), bytes.size())) return std::string(bytes);
  std::string text;
  repair(bytes, text);
  return text;
}

std::string utf8_lossy(std::string&& bytes) {
  if (simdjson::validate_utf8(bytes.data(), bytes.size())) return std::move(bytes);
  std::string text;
  repair(bytes, text);
  return text;
}
