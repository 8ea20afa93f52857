// The freedesktop inhibitors: login1 on the system bus holds off sleep and
// idle actions for as long as its file descriptor stays open; the screen
// saver on the session bus holds off blanking for as long as the connection
// that asked stays open. Both are kept until the process ends.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include "desktop_bus/session_bus.hpp"
#include "power/keep_awake.hpp"

namespace power {
namespace {

// No bus step may hold up start-up for longer than this.
constexpr guint step_timeout_ms = 1000;
constexpr const char* application_name = "Zeva AI";
constexpr const char* inhibit_reason = "Running AI jobs on this computer";

// What keeps the requests in force; never given back.
struct held_requests {
  gint sleep_descriptor = -1;
  GDBusConnection* screen_saver_bus = nullptr;
  guint32 screen_saver_cookie = 0;
};
held_requests held;

void store_result(GObject*, GAsyncResult* result, gpointer slot) {
  *static_cast<GAsyncResult**>(slot) = G_ASYNC_RESULT(g_object_ref(result));
}

gboolean cancel_step(gpointer cancellable) {
  g_cancellable_cancel(G_CANCELLABLE(cancellable));
  return G_SOURCE_REMOVE;
}

// A private connection to the bus, or null when the bus cannot be reached
// within the step time-out.
GDBusConnection* connect_to(GBusType bus) {
  if (bus == G_BUS_TYPE_SESSION && !desktop_bus::session_bus_present()) return nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(bus, nullptr, nullptr);
  if (!address) return nullptr;

  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GCancellable* cancellable = g_cancellable_new();
  GAsyncResult* finished = nullptr;
  g_dbus_connection_new_for_address(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, cancellable, store_result, &finished);
  GSource* timer = g_timeout_source_new(step_timeout_ms);
  g_source_set_callback(timer, cancel_step, cancellable, nullptr);
  g_source_attach(timer, context);
  while (!finished) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);

  GDBusConnection* connection = g_dbus_connection_new_for_address_finish(finished, nullptr);
  g_object_unref(finished);
  g_object_unref(cancellable);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_free(address);
  return connection;
}

// Asks login1 to block sleep and idle actions.
void inhibit_sleep_and_idle() {
  GDBusConnection* system_bus = connect_to(G_BUS_TYPE_SYSTEM);
  if (!system_bus) return;
  GUnixFDList* descriptors = nullptr;
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
      system_bus, "org.freedesktop.login1", "/org/freedesktop/login1",
      "org.freedesktop.login1.Manager", "Inhibit",
      g_variant_new("(ssss)", "sleep:idle", application_name, inhibit_reason, "block"),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, step_timeout_ms, nullptr, &descriptors,
      nullptr, nullptr);
  if (reply && descriptors) {
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    held.sleep_descriptor = g_unix_fd_list_get(descriptors, index, nullptr);
  }
  if (reply) g_variant_unref(reply);
  if (descriptors) g_object_unref(descriptors);
  g_object_unref(system_bus);
}

// Asks the screen saver not to blank the display; the request lives as long
// as the connection that made it.
void inhibit_screen_saver() {
  GDBusConnection* session_bus = connect_to(G_BUS_TYPE_SESSION);
  if (!session_bus) return;
  GVariant* reply = g_dbus_connection_call_sync(
      session_bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
      "org.freedesktop.ScreenSaver", "Inhibit",
      g_variant_new("(ss)", application_name, inhibit_reason), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, step_timeout_ms, nullptr, nullptr);
  if (!reply) {
    g_object_unref(session_bus);
    return;
  }
  g_variant_get(reply, "(u)", &held.screen_saver_cookie);
  g_variant_unref(reply);
  held.screen_saver_bus = session_bus;
}

}  // namespace

void keep_awake() {
  inhibit_sleep_and_idle();
  inhibit_screen_saver();
}

}  // namespace power
