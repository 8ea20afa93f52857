// The path of a request the web view makes on the asset origin, as any page
// or link may form it. Oracle: percent-decoding always gives valid UTF-8 and
// undoes percent-encoding; a table with an entry document answers every path
// with one of its own entries, decoded as stored and typed by its name, and a
// path that names an entry exactly gets that entry; a table without one
// answers an entry or the fixed "cannot be served" text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "brotli_stream.hpp"
#include "shell/core/asset_request.hpp"
#include "utf8_lossy.hpp"

namespace {

struct stored_table {
  std::map<std::string, std::string> files;  // path -> the bytes as served
  std::vector<std::string> paths, stored;
  std::vector<shell::asset_record> records;
  shell::asset_table table{{}, {}};

  // A body of "<damaged>" is stored as a stream that does not decode.
  explicit stored_table(const std::map<std::string, std::string>& contents) {
    for (const auto& [path, body] : contents) {
      const bool damaged = body == "<damaged>";
      paths.push_back(path);
      stored.push_back(damaged ? std::string("\x1b\x00garbage", 9)
                               : test_support::brotli_stream(body));
      if (!damaged) files[path] = body;
    }
    for (std::size_t i = 0; i < paths.size(); ++i) records.push_back({paths[i], stored[i]});
    table = shell::asset_table(records, {});
  }
};

const stored_table& page() {
  static const stored_table t({
      {"/index.html", "<!doctype html><div id=\"root\"></div>"},
      {"/assets/index-B6jjo4FF.js", "console.log(1)"},
      {"/assets/index-C1x.css", "body{}"},
      {"/assets/fonts/Inter Variable.woff2", "wOF2"},
      {"/docs/index.html", "<p>docs</p>"},
      {"/about.html", "<p>about</p>"},
      {"/broken.js", "<damaged>"},
      {"/caf\xc3\xa9.txt", "accent"},
      {"/logo", "\x89PNG\r\n"},
  });
  return t;
}

const stored_table& without_entry() {
  static const stored_table t({{"/a.js", "a"}, {"/index.htm", "not the entry"}});
  return t;
}

bool valid_utf8(std::string_view text) { return utf8_lossy(text) == text; }

std::string percent_encode_all(std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

void check_answer(const stored_table& t, const result<shell::asset>& served) {
  if (!served) {
    if (t.files.count("/index.html") != 0 ||
        served.error() != "the entry document index.html cannot be served") {
      std::abort();
    }
    return;
  }
  auto it = t.files.find(served->path);
  if (it == t.files.end() || served->body != it->second ||
      served->mime != shell::mime_type(it->first, it->second)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view path(reinterpret_cast<const char*>(data), size);

  const std::string decoded = shell::percent_decode(path);
  if (!valid_utf8(decoded) || decoded.size() > 3 * path.size()) std::abort();
  if (path.find('%') == std::string_view::npos && decoded != utf8_lossy(path)) std::abort();
  if (shell::percent_decode(percent_encode_all(path)) != utf8_lossy(path)) std::abort();

  auto served = shell::serve_asset(page().table, path);
  check_answer(page(), served);
  if (page().files.count(std::string(path)) != 0 && served->path != path) std::abort();
  check_answer(without_entry(), shell::serve_asset(without_entry().table, path));
  return 0;
}
