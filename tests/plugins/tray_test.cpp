/*
 * Tests the tray icon from both sides: router commands create and close it, while D-Bus calls on a
 * private session bus act as the desktop that shows it. The watcher on that bus records which item
 * names register and vanish, and calls go to the first registered name. Everything runs on one
 * thread, so each wait must keep turning the main context or nothing would answer. Effects come
 * back as scripts sent to the test window or as recorded exit codes.
 */
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <optional>

#include "fake_watcher.hpp"
#include "plugin_router.hpp"
#include "shell/plugins/app.hpp"
#include "shell/plugins/menu.hpp"
#include "shell/plugins/resources.hpp"
#include "shell/plugins/tray.hpp"
#include "test_app.hpp"

namespace {

using namespace shell::plugins;

// Runs the default main context, where the icon's D-Bus objects live, until
// the condition holds (at most five seconds).
bool spin_until(const std::function<bool()>& done) {
  // The steady clock keeps the limit right even if the system time is changed meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The iteration does not block, so the deadline is checked even when no event arrives.
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// A private session bus with the stand-in watcher on it, and the calls of a
// tray host.
struct private_bus {
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  GDBusConnection* connection = nullptr;
  std::optional<test_support::fake_watcher> watcher;

  // Starting the bus sets the session address that g_bus_get_sync then reads, so the order is
  // fixed; the watcher in turn needs the connection.
  private_bus() {
    g_test_dbus_up(bus);
    connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    watcher.emplace(connection);
  }
  // Releases in reverse order. g_test_dbus_down waits for the shared session connection to go
  // away, so the watcher and this reference must be gone first.
  ~private_bus() {
    watcher.reset();
    g_object_unref(connection);
    g_test_dbus_down(bus);
    g_object_unref(bus);
  }

  // Calls the item, as a tray host does, and waits for the answer.
  GVariant* call(const std::string& path, const char* interface, const char* method,
                 GVariant* parameters) {
    // The call is asynchronous because the item answers from this same thread; a synchronous call
    // would block the loop that has to serve it. The reply stays null if the call fails, and
    // otherwise belongs to the caller, who must unref it.
    GVariant* reply = nullptr;
    bool done = false;
    struct pending {
      GVariant** reply;
      bool* done;
    } p{&reply, &done};
    // An item must have registered before this, since at(0) throws on an empty list.
    g_dbus_connection_call(
        connection, watcher->registered.at(0).c_str(), path.c_str(), interface, method, parameters,
        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          // A C callback cannot capture, so the two locals are reached through the data pointer.
          auto* q = static_cast<pending*>(data);
          *q->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          *q->done = true;
        },
        &p);
    spin_until([&] { return done; });
    return reply;
  }
};

// The bus is the first member, so it is up before the application is built and goes down after the
// application is destroyed.
struct tray : ::testing::Test {
  private_bus bus;
  test_support::test_app t;
  shell::command_router router;
  std::vector<int> exits;

  void SetUp() override {
    t.app.set_exit_handler([this](int code) { exits.push_back(code); });
    test_support::install_plugin(router, t.app, resources_plugin());
    test_support::install_plugin(router, t.app, menu_plugin());
    test_support::install_plugin(router, t.app, tray_plugin());
    t.app.events().listen("tray-event", "main");
    t.app.events().listen("menu-event", "main");
  }
  // For commands expected to succeed. A refusal is recorded as a test failure and gives a null
  // value, so its error text is never parsed as JSON.
  nlohmann::json call(const std::string& command, nlohmann::json args) {
    auto answer = t.call(router, command, std::move(args));
    EXPECT_TRUE(answer.ok) << command << ": " << answer.payload;
    return answer.ok ? nlohmann::json::parse(answer.payload) : nlohmann::json();
  }
  // Compares whole scripts, so key order and spacing of the emitted JSON count too.
  bool page_got(const std::string& script) {
    for (const auto& s : t.main_window->scripts()) {
      if (s == script) return true;
    }
    return false;
  }
};

TEST_F(tray, the_icon_registers_reports_clicks_serves_its_menu_and_goes_with_its_handle) {
  const auto icon =
      resources_of(t.app).add(std::make_shared<image_resource>(default_window_icon()));
  // The three entries cover an ordinary item, a separator and a predefined item. The unknown key
  // "extra" must not make the command fail. The answer is an array with the menu's handle first.
  auto menu = call("plugin:menu|new", {{"kind", "Menu"},
                                       {"handler", "menu-event"},
                                       {"options",
                                        {{"items",
                                          {{{"id", "show"}, {"text", "Show"}, {"extra", 1}},
                                           {{"item", "Separator"}},
                                           {{"item", "Quit"}, {"text", "Quit"}}}}}}});
  // The menu is passed as a pair of handle and kind; the answer is the icon's handle followed by
  // its id.
  auto created = call("plugin:tray|new", {{"handler", "tray-event"},
                                          {"options",
                                           {{"id", "main-tray"},
                                            {"icon", icon},
                                            {"menu", {menu[0], "Menu"}},
                                            {"tooltip", "Zeva AI"}}}});
  ASSERT_EQ(created[1], "main-tray");
  // Registration travels over the bus, so it must be awaited before the first bus call.
  ASSERT_TRUE(spin_until([&] { return !bus.watcher->registered.empty(); }))
      << "the item did not register";
  EXPECT_EQ(bus.watcher->registered[0].rfind("org.kde.StatusNotifierItem-", 0), 0u);

  GVariant* pixmap = bus.call("/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                              g_variant_new("(ss)", "org.kde.StatusNotifierItem", "IconPixmap"));
  ASSERT_TRUE(pixmap);
  GVariant* value = nullptr;
  // Properties.Get wraps the value in a variant, which is unpacked before its contents can be
  // read.
  g_variant_get(pixmap, "(v)", &value);
  ASSERT_EQ(g_variant_n_children(value), 1u);
  gint32 width = 0, height = 0;
  GVariant* bytes = nullptr;
  // The property is an array of width, height and bytes. The @ keeps the bytes as one variant,
  // whose size is 32 * 32 * 4 = 4096.
  g_variant_get_child(value, 0, "(ii@ay)", &width, &height, &bytes);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);
  EXPECT_EQ(g_variant_get_size(bytes), 4096u);
  g_variant_unref(bytes);
  g_variant_unref(value);
  g_variant_unref(pixmap);

  g_variant_unref(bus.call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                           g_variant_new("(ii)", 10, 20)));
  EXPECT_TRUE(page_got(
      R"(window.__zeva_ipc && window.__zeva_ipc.emit("tray-event",{"type":"Click","id":"main-tray","position":{"x":10,"y":20},"button":"Left","buttonState":"Up"}))"));

  const gchar* no_properties[] = {nullptr};
  // Asks for the layout from the root, item 0, to unlimited depth, -1; an empty name list requests
  // all properties.
  GVariant* layout = bus.call("/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                              g_variant_new("(ii^as)", 0, -1, no_properties));
  ASSERT_TRUE(layout);
  // Printed as text, the nested layout can be searched without unpacking each level.
  gchar* text = g_variant_print(layout, FALSE);
  EXPECT_NE(std::string(text).find("'label': <'Show'>"), std::string::npos) << text;
  EXPECT_NE(std::string(text).find("'type': <'separator'>"), std::string::npos) << text;
  EXPECT_NE(std::string(text).find("'label': <'Quit'>"), std::string::npos) << text;
  g_free(text);
  g_variant_unref(layout);

  // Item ids follow the menu's order: Show is 1, the separator 2 and Quit 3.
  g_variant_unref(bus.call("/MenuBar", "com.canonical.dbusmenu", "Event",
                           g_variant_new("(isvu)", 1, "clicked", g_variant_new_int32(0), 0u)));
  EXPECT_TRUE(page_got(R"(window.__zeva_ipc && window.__zeva_ipc.emit("menu-event","show"))"));
  // Checked between the two clicks to show that only Quit asks for an exit.
  EXPECT_TRUE(exits.empty());
  g_variant_unref(bus.call("/MenuBar", "com.canonical.dbusmenu", "Event",
                           g_variant_new("(isvu)", 3, "clicked", g_variant_new_int32(0), 0u)));
  EXPECT_EQ(exits, std::vector<int>{0});

  EXPECT_EQ(call("plugin:tray|get_by_id", {{"id", "main-tray"}}), created[0]);
  EXPECT_EQ(call("plugin:tray|set_menu", {{"rid", created[0]}, {"menu", nullptr}}), nullptr);
  EXPECT_EQ(call("plugin:resources|close", {{"rid", created[0]}}), nullptr);
  // Closing the handle must take the item's name off the bus, and that news also needs the loop to
  // run.
  ASSERT_TRUE(spin_until([&] { return !bus.watcher->vanished.empty(); })) << "the icon stayed";
  EXPECT_EQ(bus.watcher->vanished[0], bus.watcher->registered[0]);
  EXPECT_EQ(call("plugin:tray|get_by_id", {{"id", "main-tray"}}), nullptr);
}

// Uses the application's own call, because the fixture's version would count each refusal as a
// failure. An unknown id in get_by_id is no error and answers null.
TEST_F(tray, bad_arguments_are_refused) {
  EXPECT_EQ(t.call(router, "plugin:tray|new", {{"options", {{"icon", 999}}}}).payload,
            "resource id 999 is invalid");
  EXPECT_EQ(t.call(router, "plugin:tray|new", {{"options", {{"menu", {999, "Menu"}}}}}).payload,
            "resource id 999 is invalid");
  EXPECT_EQ(t.call(router, "plugin:menu|new", {{"kind", "Submenu"}}).payload,
            "menus of kind Submenu are not supported");
  EXPECT_EQ(t.call(router, "plugin:menu|new",
                   {{"kind", "Menu"}, {"options", {{"items", {{{"item", "About"}}}}}}})
                .payload,
            "the predefined menu item \"About\" is not supported");
  EXPECT_EQ(t.call(router, "plugin:tray|set_menu", {{"rid", 999}}).payload,
            "resource id 999 is invalid");
  EXPECT_EQ(t.call(router, "plugin:tray|get_by_id", {{"id", "none"}}).payload, "null");
}

}  // namespace
