#include "fake_inhibit_services.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <chrono>

namespace {

constexpr const char* introspection = R"(
<node>
  <interface name="org.freedesktop.ScreenSaver">
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="UnInhibit"><arg type="u" direction="in"/></method>
  </interface>
  <interface name="org.freedesktop.login1.Manager">
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="h" direction="out"/>
    </method>
  </interface>
</node>)";

void on_method_call(GDBusConnection*, const char* sender, const char*, const char* interface_name,
                    const char* member, GVariant* parameters, GDBusMethodInvocation* invocation,
                    gpointer self) {
  static_cast<fake_inhibit_services*>(self)->handle(invocation, interface_name, member, parameters,
                                                    sender);
}

bool own_name(GDBusConnection* connection, const char* name) {
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", name, 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
      2000, nullptr, nullptr);
  if (!reply) return false;
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  return answer == 1;
}

}  // namespace

fake_inhibit_services::fake_inhibit_services(const std::string& bus_address)
    : m_thread([this, bus_address] { serve(bus_address); }) {
  std::unique_lock lock(m_mutex);
  m_started.wait_for(lock, std::chrono::seconds(10), [this] { return m_start_done; });
}

fake_inhibit_services::~fake_inhibit_services() {
  {
    std::lock_guard lock(m_mutex);
    if (m_loop) g_main_loop_quit(m_loop);
  }
  m_thread.join();
  if (m_peer >= 0) close(m_peer);
}

std::vector<recorded_call> fake_inhibit_services::calls() {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

int fake_inhibit_services::sleep_descriptor_peer() {
  std::lock_guard lock(m_mutex);
  return m_peer;
}

void fake_inhibit_services::serve(std::string bus_address) {
  m_context = g_main_context_new();
  g_main_context_push_thread_default(m_context);
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
  const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
  bool ready = connection && node;
  if (ready) {
    ready = g_dbus_connection_register_object(connection, "/org/freedesktop/ScreenSaver",
                                              node->interfaces[0], &vtable, this, nullptr,
                                              nullptr) != 0 &&
            g_dbus_connection_register_object(connection, "/org/freedesktop/login1",
                                              node->interfaces[1], &vtable, this, nullptr,
                                              nullptr) != 0 &&
            own_name(connection, "org.freedesktop.ScreenSaver") &&
            own_name(connection, "org.freedesktop.login1");
  }
  {
    std::lock_guard lock(m_mutex);
    m_ready = ready;
    m_start_done = true;
    if (ready) m_loop = g_main_loop_new(m_context, FALSE);
  }
  m_started.notify_all();
  if (ready) g_main_loop_run(m_loop);

  if (m_loop) g_main_loop_unref(m_loop);
  if (node) g_dbus_node_info_unref(node);
  if (connection) {
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  g_main_context_pop_thread_default(m_context);
  g_main_context_unref(m_context);
}

void fake_inhibit_services::handle(GDBusMethodInvocation* invocation, const char* interface_name,
                                   const char* member, GVariant* parameters, const char* sender) {
  recorded_call call{interface_name, member, {}, sender};
  GVariantIter iter;
  g_variant_iter_init(&iter, parameters);
  while (GVariant* child = g_variant_iter_next_value(&iter)) {
    if (g_variant_is_of_type(child, G_VARIANT_TYPE_STRING)) {
      call.arguments.emplace_back(g_variant_get_string(child, nullptr));
    }
    g_variant_unref(child);
  }
  {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(call);
  }

  const std::string name = std::string(interface_name) + "." + member;
  if (name == "org.freedesktop.ScreenSaver.Inhibit") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
  } else if (name == "org.freedesktop.login1.Manager.Inhibit") {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "no pipe");
      return;
    }
    GUnixFDList* list = g_unix_fd_list_new();
    const gint index = g_unix_fd_list_append(list, ends[1], nullptr);
    close(ends[1]);
    {
      std::lock_guard lock(m_mutex);
      m_peer = ends[0];
    }
    g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", index),
                                                            list);
    g_object_unref(list);
  } else {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}
