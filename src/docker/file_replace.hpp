// Replacing a file's whole content so that a crash part-way leaves either the
// old content or the new one, never a torn file.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

// Writes `content` to a temporary file beside `path` (the file a link points
// to, when `path` is one), flushes it to disk and renames it over the file,
// keeping the file's permissions. On failure the file is untouched and the
// temporary file is gone; fails with the system's message.
status replace_file_atomically(const std::string& path, std::string_view content);
