#include "power/keep_awake.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "fake_inhibit_services.hpp"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

// A private bus for one test, standing in for both the session and the
// system bus.
class test_bus {
 public:
  test_bus() : m_bus(g_test_dbus_new(G_TEST_DBUS_NONE)) {
    g_test_dbus_up(m_bus);
    m_address = g_test_dbus_get_bus_address(m_bus);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.c_str(), 1);
  }
  ~test_bus() {
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    g_test_dbus_down(m_bus);
    g_object_unref(m_bus);
  }
  const std::string& address() const { return m_address; }

 private:
  GTestDBus* m_bus;
  std::string m_address;
};

bool name_has_owner(const std::string& bus_address, const std::string& name) {
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (!connection) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(connection);
  return owned;
}

TEST(KeepAwake, InhibitsSleepIdleAndTheScreenSaverForGood) {
  test_bus bus;
  fake_inhibit_services services(bus.address());
  ASSERT_TRUE(services.ready());

  power::keep_awake();

  const auto calls = services.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].interface_name, "org.freedesktop.login1.Manager");
  EXPECT_EQ(calls[0].member, "Inhibit");
  ASSERT_EQ(calls[0].arguments.size(), 4u);
  EXPECT_EQ(calls[0].arguments[0], "sleep:idle");
  EXPECT_EQ(calls[0].arguments[1], "Zeva AI");
  EXPECT_FALSE(calls[0].arguments[2].empty());
  EXPECT_EQ(calls[0].arguments[3], "block");
  EXPECT_EQ(calls[1].interface_name, "org.freedesktop.ScreenSaver");
  EXPECT_EQ(calls[1].member, "Inhibit");
  ASSERT_EQ(calls[1].arguments.size(), 2u);
  EXPECT_EQ(calls[1].arguments[0], "Zeva AI");
  EXPECT_EQ(calls[1].arguments[1], calls[0].arguments[2]);

  std::this_thread::sleep_for(200ms);
  // The sleep inhibitor lasts while our copy of its descriptor is open: its
  // peer sees no hang-up.
  pollfd peer{services.sleep_descriptor_peer(), POLLIN, 0};
  ASSERT_GE(peer.fd, 0);
  EXPECT_EQ(poll(&peer, 1, 0), 0);
  // The screen-saver request lasts while the connection that made it stays
  // on the bus; it is never handed back.
  EXPECT_TRUE(name_has_owner(bus.address(), calls[1].sender));
  EXPECT_EQ(services.calls().size(), 2u);
}

TEST(KeepAwake, ReturnsPromptlyWhenNoBusExists) {
  const std::string missing =
      "unix:path=" + (std::filesystem::temp_directory_path() / "zeva-no-bus-here").string();
  setenv("DBUS_SESSION_BUS_ADDRESS", missing.c_str(), 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", missing.c_str(), 1);
  const auto started = clock_type::now();
  power::keep_awake();
  EXPECT_LT(clock_type::now() - started, 1s);
}

TEST(KeepAwake, GivesUpOnABusThatNeverAnswers) {
  char folder[] = "/tmp/zeva-silent-bus-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/socket";
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 8), 0);  // connections wait in the backlog, unanswered

  const std::string silent = "unix:path=" + path;
  setenv("DBUS_SESSION_BUS_ADDRESS", silent.c_str(), 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", silent.c_str(), 1);
  const auto started = clock_type::now();
  power::keep_awake();
  const auto took = clock_type::now() - started;

  close(listener);
  std::filesystem::remove_all(folder);
  EXPECT_LT(took, 4s);
}

}  // namespace
