/*
 * Turns request paths into served assets and checks the path, body and type that come back. A
 * request is percent-decoded, looked up exactly, then tried through fallbacks that end at
 * /index.html; with no entry document it fails. Most tests share one in-memory table of
 * Brotli-compressed bodies, while the folder test writes real files and sends them through the
 * same serve_asset call by way of a lookup.
 */
#include "shell/core/asset_request.hpp"

#include <gtest/gtest.h>

#include "brotli_stream.hpp"
#include "shell/core/folder_assets.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

struct fixture_table {
  std::vector<std::string> paths, stored;
  std::vector<shell::asset_record> records;
  std::vector<std::string_view> hashes{"'sha256-a'", "'sha256-b'"};
  shell::asset_table table{{}, {}};

  explicit fixture_table(std::vector<std::pair<std::string, std::string>> files) {
    // Pairs compare by path first, so the table gets its records in ascending path order however
    // the caller lists the files.
    std::sort(files.begin(), files.end());
    for (auto& [path, body] : files) {
      paths.push_back(path);
      // The length 9 keeps the zero byte: one escape byte, one zero and the seven letters of
      // "garbage". Without it the string would end after its first byte.
      stored.push_back(body == "<damaged>" ? std::string("\x1b\x00garbage", 9)
                                           : test_support::brotli_stream(body));
    }
    // Records are made in a second pass, once paths and stored have stopped growing. A push_back
    // that reallocates moves the strings, and a view of a short one would then dangle.
    for (std::size_t i = 0; i < paths.size(); ++i) records.push_back({paths[i], stored[i]});
    table = shell::asset_table(records, hashes);
  }
};

const fixture_table& page() {
  // Built on the first call and then shared; being const, it can't be changed by one test under
  // another.
  static const fixture_table t({
      {"/index.html", "<!doctype html><div id=\"root\"></div>"},
      {"/assets/index-B6jjo4FF.js", "console.log(1)"},
      {"/assets/fonts/Inter Variable.ttf", "font"},
      {"/about.html", "<p>about</p>"},
      {"/docs/index.html", "<p>docs</p>"},
      {"/broken.js", "<damaged>"},
      {"/caf\xc3\xa9.txt", "accent"},
  });
  return t;
}

TEST(AssetRequest, LookupAndFallbacks) {
  struct row {
    const char* request;
    const char* served;
  };
  // "/about" finds "/about.html" and "/docs" finds "/docs/index.html" before the entry document is
  // tried. "/%61ssets//index-B6jjo4FF.js" decodes to "/assets//index-B6jjo4FF.js" and its double
  // slash counts as one. Letter case matters, so ".JS" falls back. "%E9" alone is not valid UTF-8
  // and matches no path, while "%C3%A9" does. "/broken.js" exists but can't be decompressed, so it
  // too ends at the entry document.
  const row rows[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/index-B6jjo4FF.js", "/assets/index-B6jjo4FF.js"},
      {"/assets/index-B6jjo4FF.JS", "/index.html"},
      {"/main/train-ai", "/index.html"},
      {"/main/train-ai/", "/index.html"},
      {"/login/qr", "/index.html"},
      {"/about", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/assets/fonts/Inter%20Variable.ttf", "/assets/fonts/Inter Variable.ttf"},
      {"/assets/index-B6jjo4FF%2Ejs", "/assets/index-B6jjo4FF.js"},
      {"/%61ssets//index-B6jjo4FF.js", "/assets/index-B6jjo4FF.js"},
      {"/caf%C3%A9.txt", "/caf\xc3\xa9.txt"},
      {"/caf%E9.txt", "/index.html"},
      {"/broken.js", "/index.html"},
      {"/%", "/index.html"},
      {"/index", "/index.html"},
  };
  for (const auto& r : rows) {
    auto served = shell::serve_asset(page().table, r.request);
    ASSERT_TRUE(served) << r.request;
    EXPECT_EQ(served->path, r.served) << r.request;
  }
}

TEST(AssetRequest, ServesDecodedBytesWithTheirType) {
  auto script = shell::serve_asset(page().table, "/assets/index-B6jjo4FF.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->body, "console.log(1)");
  EXPECT_EQ(script->mime, "text/javascript");
  auto entry = shell::serve_asset(page().table, "/");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->mime, "text/html");
  // The extension decides first and ignores case, even with an empty body. Without one the leading
  // bytes decide, and "xyz" matches no known signature, which leaves the generic type.
  EXPECT_EQ(shell::mime_type("/a/b.TTF", ""), "font/ttf");
  EXPECT_EQ(shell::mime_type("/noext", "\x89PNG...."), "image/png");
  EXPECT_EQ(shell::mime_type("/noext", "xyz"), "application/octet-stream");
}

TEST(AssetRequest, MissingEntryDocumentFails) {
  fixture_table without_entry({{std::string("/a.js"), std::string("x")}});
  EXPECT_FALSE(shell::serve_asset(without_entry.table, "/nothing"));
  EXPECT_TRUE(shell::serve_asset(without_entry.table, "/a.js"));
}

TEST(FolderAssets, ServesTheFolderFilesAndNothingOutsideIt) {
  std::random_device seed;
  // Two random numbers in the name keep runs at the same time out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() /
                    ("zeva-folder-assets-" + std::to_string(seed()) + std::to_string(seed()));
  std::filesystem::create_directories(root / "page" / "assets");
  // Each stream is a temporary that closes at the end of its statement, so the contents are on
  // disk before the first request.
  std::ofstream(root / "page" / "index.html") << "<!doctype html>";
  std::ofstream(root / "page" / "assets" / "index-x.js") << "console.log(2)";
  // This file lies one level above the served folder; a path that climbed out would return
  // "outside" and fail the body check.
  std::ofstream(root / "secret.txt") << "outside";
  const shell::asset_lookup files = shell::folder_assets((root / "page").string());
  struct row {
    const char* request;
    const char* served;
    const char* body;
  };
  // "/assets" names a directory, not a file, so it falls back. "/assets/%2E%2E/../secret.txt"
  // decodes to "/assets/../../secret.txt", which taken literally would reach secret.txt beside the
  // page folder.
  const row rows[] = {
      {"/assets/index-x.js", "/assets/index-x.js", "console.log(2)"},
      {"/assets/missing.js", "/index.html", "<!doctype html>"},
      {"/assets", "/index.html", "<!doctype html>"},
      {"/../secret.txt", "/index.html", "<!doctype html>"},
      {"/assets/%2E%2E/../secret.txt", "/index.html", "<!doctype html>"},
  };
  for (const auto& r : rows) {
    auto served = shell::serve_asset(files, r.request);
    ASSERT_TRUE(served) << r.request;
    EXPECT_EQ(served->path, r.served) << r.request;
    EXPECT_EQ(served->body, r.body) << r.request;
  }
  std::filesystem::remove_all(root);
  // The same lookup fails once the folder is gone, which shows that it reads the disk at each
  // request and holds no copy from when it was made.
  EXPECT_FALSE(shell::serve_asset(files, "/"));
}

TEST(AssetTable, ExactLookupAndHashes) {
  EXPECT_TRUE(page().table.contains("/index.html"));
  // The table compares paths as they are stored; the leading slash is not added here, and the
  // fallbacks belong to serve_asset.
  EXPECT_FALSE(page().table.contains("index.html"));
  EXPECT_FALSE(page().table.get("/broken.js"));
  EXPECT_EQ(page().table.script_hashes("/index.html"),
            (std::vector<std::string_view>{"'sha256-a'", "'sha256-b'"}));
}

TEST(PercentDecode, InvalidSequencesBecomeReplacementCharacters) {
  // "%41" gives "A" and "%2f" gives "/", so lowercase hex digits count. "%zz" has no hex digits
  // and the last "%" has nothing after it, so both stay as written.
  EXPECT_EQ(shell::percent_decode("%41%2f%zz%"), "A/%zz%");
  // The byte FF can't occur in UTF-8, so it becomes U+FFFD, whose encoding is EF BF BD.
  EXPECT_EQ(shell::percent_decode("%FF"), "\xEF\xBF\xBD");
  EXPECT_EQ(shell::percent_decode("%C3%A9"), "\xc3\xa9");
}

}  // namespace
