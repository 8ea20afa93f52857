// The tray icon as a freedesktop StatusNotifierItem with a com.canonical.dbusmenu
// menu, each icon on a session-bus connection of its own: closing the
// connection removes the icon from every host.
#include <gio/gio.h>
#include <unistd.h>

#include <atomic>

#include "shell/gtk/glib_ptr.hpp"
#include "shell/plugins/tray.hpp"

namespace shell::plugins {
namespace {

using shell::gtk::glib_error;
using shell::gtk::glib_ptr;
using shell::gtk::glib_text;
using shell::gtk::gobject_ptr;

// Hosts are told only a bus name and look for the item at this fixed path. Several icons can use
// the same path because each has its own connection.
constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* menu_path = "/MenuBar";

// The order of the two interfaces matters: start() registers the first at item_path and the second
// at menu_path. GDBus checks incoming calls against these signatures before a handler runs, so the
// g_variant_get() formats below must match them, and so must the types of the replies.
constexpr const char* introspection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewMenu"/>
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/><arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/><arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/><arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/><arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/><arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/><arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/><arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow"><arg name="id" type="i" direction="in"/><arg name="needUpdate" type="b" direction="out"/></method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/><arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
  </interface>
</node>)xml";

using variant_iter_ptr = glib_ptr<GVariantIter, g_variant_iter_free>;

// Parsed at the first call, then shared by all icons and kept until the process ends.
GDBusNodeInfo* node_info() {
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(introspection, nullptr);
  return info;
}

// One icon, whose callbacks answer the hosts from m_options. Construction only stores its
// arguments; start() does the bus work and can fail. GDBus holds a raw pointer to this object as
// callback data, so both registrations have to be gone before the object is.
class sni_icon : public tray_icon {
 public:
  sni_icon(shell::app_handle& app, tray_options options, gobject_ptr<GDBusConnection> connection)
      : m_app(app), m_options(std::move(options)), m_connection(std::move(connection)) {}

  // Also cleans up after a start() that stopped halfway, since an id of 0 means that step never
  // took place. The objects and the name are given up while the connection they belong to is still
  // open.
  ~sni_icon() override {
    if (m_item_id) g_dbus_connection_unregister_object(m_connection.get(), m_item_id);
    if (m_menu_id) g_dbus_connection_unregister_object(m_connection.get(), m_menu_id);
    if (m_name_id) g_bus_unown_name(m_name_id);
    g_dbus_connection_close_sync(m_connection.get(), nullptr, nullptr);
  }

  // Call once, after construction. Both objects are exported before the name is requested, so a
  // host that learns the name can query them at once.
  status start() {
    // The third slot, the property setter, is null because the introspection text declares its
    // properties as read-only.
    static const GDBusInterfaceVTable item_table{on_item_call, on_item_property, nullptr, {}};
    static const GDBusInterfaceVTable menu_table{on_menu_call, on_menu_property, nullptr, {}};
    glib_error error;
    m_item_id =
        g_dbus_connection_register_object(m_connection.get(), item_path, node_info()->interfaces[0],
                                          &item_table, this, nullptr, error.out());
    // Skipped when the item failed, so that the message below tells of the first failure.
    if (m_item_id) {
      m_menu_id = g_dbus_connection_register_object(m_connection.get(), menu_path,
                                                    node_info()->interfaces[1], &menu_table, this,
                                                    nullptr, error.out());
    }
    if (!m_item_id || !m_menu_id) {
      return fail("Failed to create the tray icon: " + std::string(error.message_or("unknown")));
    }
    // Shared by all icons of the process, so that their names differ: the second icon of process
    // 4242 is "org.kde.StatusNotifierItem-4242-2".
    static std::atomic<unsigned> counter{0};
    m_name =
        "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    // The name is granted asynchronously and on_name_acquired runs later from the main loop. A
    // successful start() therefore doesn't yet mean that a host shows the icon.
    m_name_id = g_bus_own_name_on_connection(m_connection.get(), m_name.c_str(),
                                             G_BUS_NAME_OWNER_FLAGS_NONE, on_name_acquired, nullptr,
                                             this, nullptr);
    return ok_status();
  }

  // The menu is swapped and the revision raised before the signal goes out, so a host that answers
  // with GetLayout gets the new entries under the new number. The 0 in the signal names the root,
  // which means the whole menu changed. A null menu is allowed and leaves a root without children.
  void set_menu(std::shared_ptr<menu_resource> menu) override {
    m_options.menu = std::move(menu);
    ++m_revision;
    g_dbus_connection_emit_signal(m_connection.get(), nullptr, menu_path, "com.canonical.dbusmenu",
                                  "LayoutUpdated", g_variant_new("(ui)", m_revision, 0), nullptr);
  }

 private:
  // Runs once the bus has granted the name, and passes that name to the watcher. There is no reply
  // callback, so a failed registration is not reported.
  static void on_name_acquired(GDBusConnection* connection, const gchar* name, gpointer) {
    // A host that starts later finds the item through the watcher's own
    // bookkeeping; without a watcher there is nobody to show it.
    g_dbus_connection_call(connection, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                           "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
                           g_variant_new("(s)", name), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                           nullptr, nullptr, nullptr);
  }

  // Gives a list with one picture, or an empty list of the same type when there is no icon.
  GVariant* pixmaps() const {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    if (const auto& icon = m_options.icon) {
      // ARGB32 in network byte order.
      std::vector<std::uint8_t> argb(icon->rgba.size());
      // Moves alpha from the end of each pixel to the front: the RGBA bytes 10 20 30 FF become FF
      // 10 20 30. Working byte by byte gives the same order on every machine. Writing the test as
      // i + 3 < size avoids an unsigned underflow for an empty image and stops before an
      // incomplete last pixel.
      for (std::size_t i = 0; i + 3 < icon->rgba.size(); i += 4) {
        argb[i] = icon->rgba[i + 3];
        argb[i + 1] = icon->rgba[i];
        argb[i + 2] = icon->rgba[i + 1];
        argb[i + 3] = icon->rgba[i + 2];
      }
      // Copies the pixels, so argb may go out of scope. The "@" in the format below hands this
      // finished value to the builder, which takes over its floating reference.
      GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
      g_variant_builder_add(&list, "(ii@ay)", static_cast<gint32>(icon->width),
                            static_cast<gint32>(icon->height), bytes);
    }
    return g_variant_builder_end(&list);
  }

  // Reads m_options at the time of the call, so nothing is cached here. The names mirror the
  // introspection text: a property added there needs a branch here. The returned values are
  // floating and GDBus takes them over.
  static GVariant* on_item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar* name, GError**, gpointer data) {
    auto* self = static_cast<sni_icon*>(data);
    const std::string_view p(name);
    if (p == "Category") return g_variant_new_string("ApplicationStatus");
    if (p == "Id") return g_variant_new_string(self->m_options.id.c_str());
    if (p == "Title") return g_variant_new_string(self->m_options.title.c_str());
    if (p == "Status") return g_variant_new_string("Active");
    if (p == "WindowId") return g_variant_new_int32(0);
    if (p == "IconName") return g_variant_new_string("");
    if (p == "IconPixmap") return self->pixmaps();
    // The four parts are icon name, icon pixels, title and body. The tooltip text travels as the
    // title, with an empty picture list before it.
    if (p == "ToolTip") {
      return g_variant_new("(s@a(iiay)ss)", "",
                           g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                           self->m_options.tooltip.c_str(), "");
    }
    // True tells a host to prefer the menu over Activate, so a left click may then not arrive as
    // an event.
    if (p == "ItemIsMenu") return g_variant_new_boolean(self->m_options.menu_on_left_click);
    if (p == "Menu") return g_variant_new_object_path(menu_path);
    return nullptr;
  }

  // Turns the three click methods into one app event with the position the host gave. ContextMenu
  // only reports the right click; the menu itself is drawn by the host from the object at
  // menu_path. Scroll is acknowledged without an event.
  static void on_item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<sni_icon*>(data);
    const std::string_view m(method);
    if (m == "Activate" || m == "SecondaryActivate" || m == "ContextMenu") {
      gint32 x = 0, y = 0;
      g_variant_get(parameters, "(ii)", &x, &y);
      const char* button = m == "Activate" ? "Left" : m == "SecondaryActivate" ? "Middle" : "Right";
      // An empty name means that no handler was given, and the click is then only acknowledged.
      if (!self->m_options.handler_event.empty()) {
        self->m_app.emit(self->m_options.handler_event,
                         tray_click_event(self->m_options.id, x, y, button));
      }
    }
    // Reached for every method, since a caller without a reply would wait until its timeout. Null
    // stands for an empty result, which fits because none of the item's methods returns a value.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  // Menu entries have the ids 1..n; 0 is the root.
  GVariant* entry_properties(std::size_t index) const {
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    // Needs a menu and an index within its entries. Both callers ensure this by counting 0 entries
    // when there is no menu.
    const menu_entry& e = m_options.menu->entries[index];
    if (e.type == menu_entry::kind::separator) {
      g_variant_builder_add(&props, "{sv}", "type", g_variant_new_string("separator"));
    } else {
      g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(e.text.c_str()));
      g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(e.enabled));
    }
    return g_variant_builder_end(&props);
  }

  // Sends the whole menu as a root with a flat list of leaves, whatever parent, depth or property
  // names the host asked for. With two entries at revision 1 the reply holds revision 1, root 0
  // and the children 1 and 2.
  GVariant* layout() const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    const std::size_t count = m_options.menu ? m_options.menu->entries.size() : 0;
    for (std::size_t i = 0; i < count; ++i) {
      // The index is shifted by one because 0 is taken by the root: entries[0] gets id 1. The last
      // part is the entry's own child list, empty because there are no submenus.
      GVariant* child =
          g_variant_new("(i@a{sv}@av)", static_cast<gint32>(i + 1), entry_properties(i),
                        g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0));
      g_variant_builder_add(&children, "v", child);
    }
    GVariantBuilder root;
    g_variant_builder_init(&root, G_VARIANT_TYPE("a{sv}"));
    // Tells the host that the root has children to show.
    g_variant_builder_add(&root, "{sv}", "children-display", g_variant_new_string("submenu"));
    return g_variant_new("(u(i@a{sv}@av))", m_revision, 0, g_variant_builder_end(&root),
                         g_variant_builder_end(&children));
  }

  void event(gint32 id, std::string_view kind) {
    // Hosts also report things such as hovering, which are ignored. Ids below 1 must stop here:
    // for the root, 0 - 1 would become a huge index after the cast. Id 3 chooses entries[2].
    if (kind != "clicked" || !m_options.menu || id < 1) return;
    // The entry may end the loop, so the menu is kept alive meanwhile.
    auto menu = m_options.menu;
    choose_menu_entry(m_app, *menu, static_cast<std::size_t>(id - 1));
  }

  // Each branch has to answer the invocation exactly once. The two event branches return by
  // themselves because they act after their reply.
  static void on_menu_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<sni_icon*>(data);
    const std::string_view m(method);
    if (m == "GetLayout") {
      g_dbus_method_invocation_return_value(invocation, self->layout());
    } else if (m == "GetGroupProperties") {
      // GLib allocates the iterator, and the smart pointer frees it. The null in the call below
      // skips the requested property names, so each entry gets its full set.
      GVariantIter* ids_out = nullptr;
      g_variant_get(parameters, "(aias)", &ids_out, nullptr);
      variant_iter_ptr ids(ids_out);
      GVariantBuilder out;
      g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
      gint32 id;
      const std::size_t count = self->m_options.menu ? self->m_options.menu->entries.size() : 0;
      while (g_variant_iter_next(ids.get(), "i", &id)) {
        // The root and unknown ids are left out of the answer: for the ids 0, 2 and 9 with three
        // entries, only 2 comes back.
        if (id >= 1 && static_cast<std::size_t>(id) <= count) {
          g_variant_builder_add(&out, "(i@a{sv})", id,
                                self->entry_properties(static_cast<std::size_t>(id - 1)));
        }
      }
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&out)));
    } else if (m == "GetProperty") {
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(v)", g_variant_new_string("")));
    } else if (m == "Event") {
      gint32 id = 0;
      const gchar* kind = nullptr;
      g_variant_get(parameters, "(i&svu)", &id, &kind, nullptr, nullptr);
      // The reply goes first, because the chosen entry may end the loop and the host would be left
      // without an answer.
      g_dbus_method_invocation_return_value(invocation, nullptr);
      self->event(id, kind);
      return;
    } else if (m == "EventGroup") {
      GVariantIter* events_out = nullptr;
      g_variant_get(parameters, "(a(isvu))", &events_out);
      variant_iter_ptr events(events_out);
      gint32 id;
      const gchar* kind;
      // Copied into owned strings, since "&s" only lends a pointer into the message, and the
      // entries are run after the reply.
      std::vector<std::pair<gint32, std::string>> chosen;
      while (g_variant_iter_next(events.get(), "(i&svu)", &id, &kind, nullptr, nullptr))
        chosen.emplace_back(id, kind);
      g_dbus_method_invocation_return_value(
          invocation,
          g_variant_new("(@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
      for (const auto& [i, k] : chosen) self->event(i, k);
      return;
    } else if (m == "AboutToShow") {
      // No refresh is needed before showing, because set_menu announces a change through
      // LayoutUpdated. The group form below gives the same answer with empty lists.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (m == "AboutToShowGroup") {
      g_dbus_method_invocation_return_value(
          invocation,
          g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                        g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
    } else {
      // GDBus itself turns away methods missing from the introspection text, so this catches one
      // that is declared there but has no branch here.
      g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
    }
  }

  // The answers are constants, the same for each icon, so the callback data is not used.
  static GVariant* on_menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar* name, GError**, gpointer) {
    const std::string_view p(name);
    if (p == "Version") return g_variant_new_uint32(3);
    if (p == "TextDirection") return g_variant_new_string("ltr");
    if (p == "Status") return g_variant_new_string("normal");
    if (p == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    return nullptr;
  }

  // Not owned; the app must outlive the icon.
  shell::app_handle& m_app;
  // After construction only the menu in here changes, through set_menu.
  tray_options m_options;
  // Belongs to this icon alone, which is why the destructor may close it.
  gobject_ptr<GDBusConnection> m_connection;
  std::string m_name;
  // For this and the next two ids, 0 means not registered.
  guint m_item_id = 0;
  guint m_menu_id = 0;
  guint m_name_id = 0;
  // Sent with both the layout and the change signal, so a host can tell whether its copy is out of
  // date.
  guint32 m_revision = 1;
};

}  // namespace

// Opens a new connection instead of the process-wide one from g_bus_get_sync(), which other code
// could be using when the icon closes it. The calls block until the bus has answered.
result<std::shared_ptr<tray_icon>> create_tray_icon(shell::app_handle& app, tray_options options) {
  glib_error error;
  glib_text address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  gobject_ptr<GDBusConnection> connection;
  // Without an address the connection stays empty, so the single check below covers both steps and
  // reports whichever error was set.
  if (address) {
    // Both flags are needed: the first logs in as a client, the second introduces the connection
    // to the bus, which then gives it a unique name.
    connection.reset(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error.out()));
  }
  if (!connection) {
    return fail("Failed to create the tray icon: " +
                std::string(error.message_or("no session bus")));
  }
  auto icon = std::make_shared<sni_icon>(app, std::move(options), std::move(connection));
  // On failure the last reference goes here, and the destructor undoes the partial start and
  // closes the connection.
  if (auto started = icon->start(); !started) return std::move(started).take_failure();
  return std::shared_ptr<tray_icon>(std::move(icon));
}

}  // namespace shell::plugins
