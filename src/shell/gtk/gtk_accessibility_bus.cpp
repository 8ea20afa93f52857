#include "shell/gtk/gtk_accessibility_bus.hpp"

#include <gio/gio.h>

#include <thread>

#include "desktop_bus/session_bus.hpp"

namespace shell::gtk {
namespace {

// The launch may take a while; nobody waits for this thread.
constexpr int start_timeout_ms = 5000;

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
  if (g_getenv("AT_SPI_BUS_ADDRESS") || !desktop_bus::session_bus_present()) return;
  std::thread(start_on_session_bus).detach();
}

}  // namespace shell::gtk
