#!/usr/bin/python3
"""A stand-in StatusNotifierWatcher: prints "registered NAME" when an item
registers and "gone NAME" when that item's bus name vanishes."""

import sys

from gi.repository import Gio, GLib

XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
</interface></node>"""

connection = Gio.DBusConnection.new_for_address_sync(
    sys.argv[1], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)


def vanished(_connection, name):
    print("gone", name, flush=True)


def on_call(conn, sender, path, interface, method, parameters, invocation):
    service = parameters.unpack()[0]
    print("registered", service, flush=True)
    Gio.bus_watch_name_on_connection(conn, service, Gio.BusNameWatcherFlags.NONE, None, vanished)
    invocation.return_value(None)


info = Gio.DBusNodeInfo.new_for_xml(XML)
connection.register_object("/StatusNotifierWatcher", info.interfaces[0], on_call, None, None)
Gio.bus_own_name_on_connection(connection, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                               lambda *a: print("ready", flush=True), None)
GLib.MainLoop().run()
