#include "shell/gtk/gtk_accessibility_bus.hpp"

#include <gio/gio.h>

#include <thread>

namespace shell::gtk {
namespace {

// The launch may take a while; nobody waits for this thread.
constexpr int start_timeout_ms = 5000;

// Without a session bus GIO would launch one of its own (dbus-launch).
bool session_bus_present() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
  gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  const bool present = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  return present;
}

void start_on_session_bus() {
  // The process's shared connection, which WebKit and the credential store
  // use as well: it is kept.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "StartServiceByName", g_variant_new("(su)", "org.a11y.Bus", 0u), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, start_timeout_ms, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
}

}  // namespace

void start_accessibility_bus() {
  if (g_getenv("AT_SPI_BUS_ADDRESS") || !session_bus_present()) return;
  std::thread(start_on_session_bus).detach();
}

}  // namespace shell::gtk
