// Test automation only: the page's files read from a folder at each request,
// in place of the embedded table, so that a test can serve a page built
// differently without building a client for it.
#pragma once

#include <string>

#include "shell/core/asset_request.hpp"

namespace shell {

// A key with a ".." component, or one that names no regular file below
// `folder`, finds nothing.
asset_lookup folder_assets(std::string folder);

}  // namespace shell
