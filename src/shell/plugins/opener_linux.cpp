#include <gio/gio.h>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/plugins/opener.hpp"

namespace shell::plugins {

status open_with_default_handler(const std::string& url) {
  shell::gtk::glib_error error;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out())) return ok_status();
  return fail("Failed to open url " + url + ": " + error.message_or("no handler"));
}

}  // namespace shell::plugins
