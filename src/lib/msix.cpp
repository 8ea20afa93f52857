#include "lib/msix.hpp"

#include <glib.h>

#include <memory>
#include <string>

#include "lib/executable_path.hpp"

bool is_msix_path(std::string_view executable_path) {
  // Anything that is not valid UTF-8 becomes U+FFFD before the full Unicode
  // lower-casing.
  std::unique_ptr<gchar, decltype(&g_free)> valid(
      g_utf8_make_valid(executable_path.data(), static_cast<gssize>(executable_path.size())),
      g_free);
  std::unique_ptr<gchar, decltype(&g_free)> lower(g_utf8_strdown(valid.get(), -1), g_free);
  return std::string_view(lower.get()).find("\\program files\\windowsapps") !=
         std::string_view::npos;
}

bool check_is_msix() {
  auto path = executable_path();
  return path && is_msix_path(*path);
}
