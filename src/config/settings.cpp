#include "config/settings.hpp"

#include <cstdlib>

#include "config/build_settings.hpp"

namespace config {

std::string setting(std::string_view name) {
  const std::string key(name);
  if (const char* from_env = std::getenv(key.c_str())) return from_env;
  return build_setting(name);
}

std::string build_setting(std::string_view name) {
  for (const auto& entry : build_settings()) {
    if (name == entry.name) return entry.value;
  }
  return {};
}

}  // namespace config
