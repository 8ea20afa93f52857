// The settings table compiled into the program from the build's settings file.
#pragma once

#include <span>

namespace config {

struct setting_entry {
  const char* name;
  const char* value;
};

std::span<const setting_entry> build_settings();

}  // namespace config
