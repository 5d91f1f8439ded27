#!/usr/bin/env python3
"""The desktop services an agent talks to, for tests and trials on a private session bus.

  --notifications FILE  an org.freedesktop.Notifications server; each Notify call is appended to
                        FILE as one JSON line {"app", "summary", "body"}
  --watcher FILE        an org.kde.StatusNotifierWatcher that is also its own host (a panel with a
                        tray); each item that registers is appended to FILE as one line, and the
                        watcher asks it for its Id and Status to show it
  --ready FILE          written once every asked name is owned

The bus is the one in DBUS_SESSION_BUS_ADDRESS. Ends on SIGTERM.
"""

import argparse
import json
import signal

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER_INTERFACE = "org.kde.StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"


def append_line(path, text):
    with open(path, "a", encoding="utf-8") as out:
        out.write(text + "\n")


class Notifications(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.record = record
        self.next_id = 1

    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        append_line(self.record, json.dumps({"app": str(app), "summary": str(summary), "body": str(body)}))
        self.next_id += 1
        return dbus.UInt32(self.next_id - 1)

    @dbus.service.method("org.freedesktop.Notifications", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method("org.freedesktop.Notifications", out_signature="ssss")
    def GetServerInformation(self):
        return ("corvane-test-notifications", "Corvane tests", "1", "1.2")


class Watcher(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.record = record
        self.items = []

    @dbus.service.method(WATCHER_INTERFACE, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # A path alone names an object of the caller's own connection.
        name, path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
        item = name + path
        if item not in self.items:
            self.items.append(item)
        self.StatusNotifierItemRegistered(item)
        # Read the item as a host does before it shows it, once the caller has its answer.
        GLib.idle_add(self.show, name, path, item)

    def show(self, name, path, item):
        try:
            properties = dbus.Interface(self.bus.get_object(name, path), "org.freedesktop.DBus.Properties")
            tip = properties.Get(ITEM_INTERFACE, "ToolTip")
            sizes = ",".join("%dx%d" % (p[0], p[1]) for p in properties.Get(ITEM_INTERFACE, "IconPixmap"))
            shown = "%s %s tooltip=%s|%s icons=%s" % (properties.Get(ITEM_INTERFACE, "Id"),
                                                      properties.Get(ITEM_INTERFACE, "Status"), tip[2], tip[3], sizes)
        except dbus.DBusException as error:
            shown = "unreadable: " + error.get_dbus_name()
        append_line(self.record, "%s %s" % (item, shown))
        return False

    @dbus.service.method(WATCHER_INTERFACE, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER_INTERFACE, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.signal(WATCHER_INTERFACE, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--notifications")
    parser.add_argument("--watcher")
    parser.add_argument("--ready")
    arguments = parser.parse_args()

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    kept = []
    if arguments.notifications:
        kept.append(dbus.service.BusName("org.freedesktop.Notifications", bus))
        kept.append(Notifications(bus, arguments.notifications))
    if arguments.watcher:
        watcher = Watcher(bus, arguments.watcher)
        kept.append(watcher)
        kept.append(dbus.service.BusName("org.kde.StatusNotifierHost-test", bus))
        kept.append(dbus.service.BusName(WATCHER_INTERFACE, bus))
        watcher.StatusNotifierHostRegistered()
    if arguments.ready:
        append_line(arguments.ready, "ready")

    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()


if __name__ == "__main__":
    main()
