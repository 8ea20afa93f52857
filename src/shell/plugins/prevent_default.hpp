// Blocking of the browser's own shortcuts and of the context menu: a script
// in every page and frame cancels the listed key presses; nothing is
// reported to the native side.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shell/core/plugin.hpp"

namespace shell::plugins {

// One blocked key press: the key's name and the exact modifier states.
struct blocked_key {
  std::uint32_t flag;
  std::string_view key;
  bool ctrl;
  bool shift;
  bool alt;
};

inline constexpr std::uint32_t prevent_all = 0x3FF;
inline constexpr std::uint32_t prevent_context_menu = 0x200;

// Every blocked key press, by flag bit.
std::span<const blocked_key> blocked_keys();

// The page script for the flag word.
std::string prevent_default_script(std::uint32_t flags);

shell::plugin prevent_default_plugin(std::uint32_t flags);

}  // namespace shell::plugins
