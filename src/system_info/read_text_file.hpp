// Whole small files (kernel tables, identity files) as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> read_text_file(const std::string& path);

// The file's text without white space at its end, or nothing when it cannot
// be read.
std::optional<std::string> read_trimmed_file(const std::string& path);

// An absolute path of the machine inside the tree at `root` ("/": itself).
std::string under_root(const std::string& root, std::string_view path);
