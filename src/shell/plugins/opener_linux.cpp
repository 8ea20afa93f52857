#include <gio/gio.h>

#include "shell/plugins/opener.hpp"

namespace shell::plugins {

status open_with_default_handler(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return ok_status();
  std::string cause = error ? error->message : "no handler";
  g_clear_error(&error);
  return fail("Failed to open url " + url + ": " + cause);
}

}  // namespace shell::plugins
