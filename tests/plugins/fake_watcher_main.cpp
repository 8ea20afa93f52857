// The stand-in StatusNotifierWatcher as a program for the end-to-end tests:
// on the bus at argv[1], prints "ready", then "registered NAME" and
// "gone NAME" lines.
#include <cstdio>

#include "fake_watcher.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fake_watcher BUS_ADDRESS\n");
    return 2;
  }
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      argv[1],
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!connection) {
    std::fprintf(stderr, "fake_watcher: %s\n", error->message);
    return 1;
  }
  test_support::fake_watcher watcher(connection);
  watcher.on_registered = [](const std::string& name) {
    std::printf("registered %s\n", name.c_str());
    std::fflush(stdout);
  };
  watcher.on_vanished = [](const std::string& name) {
    std::printf("gone %s\n", name.c_str());
    std::fflush(stdout);
  };
  std::printf("ready\n");
  std::fflush(stdout);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
