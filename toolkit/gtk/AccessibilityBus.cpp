// The screen readers' bus, looked at before GTK's bridge to it starts: a bus
// that takes connections and never answers (a hung registry) would hold the
// bridge's calls for D-Bus's 25 s each, and the program's start with them.
#include <gio/gio.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "toolkit/gtk/Internal.h"

namespace quarzel::gtk {

namespace {

constexpr auto kClientFlags = static_cast<GDBusConnectionFlags>(
    G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);

// A connection of its own (never the shared session connection, which a
// hung bus would leave hung for everyone), or null.
GDBusConnection* Connect(const char* address) {
  GError* error = nullptr;
  GDBusConnection* bus =
      g_dbus_connection_new_for_address_sync(address, kClientFlags, nullptr, nullptr, &error);
  g_clear_error(&error);
  return bus;
}

// Goes as far as the bridge's first steps do: the accessibility bus's
// address (AT_SPI_BUS_ADDRESS, else the session bus's launcher's answer),
// then a connection to it. Returns whether it got there or failed; it does
// not return while a bus says nothing.
void LookAtTheBus(std::string address) {
  GError* error = nullptr;
  if (address.empty()) {
    gchar* session = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    g_clear_error(&error);
    if (!session) return;
    GDBusConnection* bus = Connect(session);
    g_free(session);
    if (!bus) return;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    g_clear_error(&error);
    g_object_unref(bus);
    if (!reply) return;
    const gchar* given = nullptr;
    g_variant_get(reply, "(&s)", &given);
    address = given;
    g_variant_unref(reply);
  }
  if (GDBusConnection* bus = Connect(address.c_str())) g_object_unref(bus);
}

}  // namespace

void LeaveAHungAccessibilityBus() {
  const char* bridgeOff = std::getenv("NO_AT_BRIDGE");
  if (bridgeOff && std::string(bridgeOff) != "0") return;
  const char* given = std::getenv("AT_SPI_BUS_ADDRESS");
  struct Look {
    std::mutex lock;
    std::condition_variable over;
    bool done = false;
  };
  const auto look = std::make_shared<Look>();
  // A thread of its own, which a bus that never answers keeps for good.
  std::thread([look, address = std::string(given ? given : "")] {
    LookAtTheBus(address);
    const std::lock_guard<std::mutex> held(look->lock);
    look->done = true;
    look->over.notify_one();
  }).detach();
  std::unique_lock<std::mutex> held(look->lock);
  if (look->over.wait_for(held, kAccessibilityBusWait, [&] { return look->done; })) return;
  std::fprintf(stderr,
               "quarzel: the accessibility bus has not answered in %lld s; screen readers will "
               "not see this program\n",
               static_cast<long long>(kAccessibilityBusWait.count()));
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
}

}  // namespace quarzel::gtk
