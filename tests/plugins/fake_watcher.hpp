// A stand-in StatusNotifierWatcher on the session bus: records the items
// that register and notices when their bus names vanish. Its callbacks run
// on the default main context.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

namespace test_support {

class fake_watcher {
 public:
  std::vector<std::string> registered;
  std::vector<std::string> vanished;
  std::function<void(const std::string&)> on_registered;
  std::function<void(const std::string&)> on_vanished;

  explicit fake_watcher(GDBusConnection* connection) : m_connection(connection) {
    static const char* xml = R"(<node><interface name="org.kde.StatusNotifierWatcher">
        <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
      </interface></node>)";
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable table{on_call, nullptr, nullptr, {}};
    m_object = g_dbus_connection_register_object(
        connection, "/StatusNotifierWatcher", info->interfaces[0], &table, this, nullptr, nullptr);
    g_dbus_node_info_unref(info);
    m_owner = g_bus_own_name_on_connection(connection, "org.kde.StatusNotifierWatcher",
                                           G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr,
                                           nullptr);
  }
  ~fake_watcher() {
    for (guint w : m_watches) g_bus_unwatch_name(w);
    g_dbus_connection_unregister_object(m_connection, m_object);
    g_bus_unown_name(m_owner);
  }

 private:
  static void on_call(GDBusConnection* c, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<fake_watcher*>(data);
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    self->registered.emplace_back(service);
    if (self->on_registered) self->on_registered(service);
    self->m_watches.push_back(g_bus_watch_name_on_connection(
        c, service, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
        [](GDBusConnection*, const gchar* name, gpointer d) {
          auto* watcher = static_cast<fake_watcher*>(d);
          watcher->vanished.emplace_back(name);
          if (watcher->on_vanished) watcher->on_vanished(name);
        },
        self, nullptr));
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GDBusConnection* m_connection;
  guint m_object = 0;
  guint m_owner = 0;
  std::vector<guint> m_watches;
};

}  // namespace test_support
