// The page's files carried in the program (generated at build time).
#pragma once

#include <span>
#include <string_view>

#include "shell/core/asset_table.hpp"

namespace context {

// Sorted by path.
std::span<const shell::asset_record> embedded_assets();
// "'sha256-...'" sources of the page's scripts, in path order.
std::span<const std::string_view> embedded_script_hashes();

}  // namespace context
