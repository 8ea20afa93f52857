/*
 * Answers without connecting: a set address variable, even an empty one, decides before the
 * runtime folder is looked at.
 */
#include "desktop_bus/session_bus.hpp"

#include <glib.h>

namespace desktop_bus {

bool session_bus_present() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
  gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  const bool present = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  return present;
}

}  // namespace desktop_bus
