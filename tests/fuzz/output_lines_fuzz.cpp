// A job's output line that no line feed has closed yet, fed to the monitor's
// line in pieces: the line is taken at the first piece after which its bytes
// are a whole result line by the full reader (the success test, then one
// JSON value of the line's lossy UTF-8 text, no NUL byte in it), never
// earlier or later, and its bytes are all the pieces; the fast reader's
// verdict on the whole line is the full reader's. Input: byte 0 gives the
// size of the pieces (1 to 256 bytes), the rest is the line; a line feed in
// it, which would have ended the line before, becomes a space.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "docker/output_lines.hpp"
#include "json_accept.hpp"
#include "utf8_lossy.hpp"

namespace {

// The full reader's verdict; it would stop at a NUL byte, which no JSON text
// holds, and skips a byte-order mark at the start.
bool is_json(const std::string& text) {
  return text.find('\0') == std::string::npos && nlohmann::json::accept(text);
}

bool whole_result_line(std::string_view bytes) {
  if (!docker::is_success_line(bytes)) return false;
  // Only an object, an array or a string holds the words: a line that does
  // not end in one after its blanks is no result, which spares the reader.
  const std::size_t last = bytes.find_last_not_of(" \t\r\n");
  if (last == std::string_view::npos ||
      std::string_view("}]\"").find(bytes[last]) == std::string_view::npos) {
    return false;
  }
  return is_json(utf8_lossy(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + std::size_t{data[0]};
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::replace(bytes.begin(), bytes.end(), '\n', ' ');

  // The fast reader agrees with the full one on the whole line.
  const std::string text = utf8_lossy(bytes);
  if (accepts_json(text) != is_json(text)) std::abort();

  docker::unfinished_line line;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::string_view more = std::string_view(bytes).substr(at, piece);
    const bool taken = docker::grow_line(line, more);
    if (line.bytes != std::string_view(bytes).substr(0, at + more.size())) std::abort();
    if (taken != whole_result_line(line.bytes)) std::abort();
    if (taken) break;
  }
  return 0;
}
