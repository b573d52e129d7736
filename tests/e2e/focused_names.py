#!/usr/bin/python3
"""Reports each accessible object that takes the keyboard focus, as a screen reader hears it.

usage: focused_names.py
Listens on the AT-SPI bus for focus changes, which is how a screen reader learns of a menu and
its items (a popup is no child of its application's tree). Prints "listening" once it has
asked the applications to report focus changes, then one line per object that gains the focus:
its role and its name, separated by a tab. Runs until it is stopped.
"""
import re
import subprocess
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"
HEADER = re.compile(r"^signal .* sender=(\S+) .* path=([^;]+);")


def text(value):
    return str(value).replace("\\", "\\\\").replace("\n", "\\n").replace("\t", " ")


def main():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    address = str(launcher.GetAddress(dbus_interface="org.a11y.Bus"))
    bus = dbus.bus.BusConnection(address)
    registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                              introspect=False)
    # Applications report only the events some listener has asked for, while it is there.
    registry.RegisterEvent("object:state-changed:focused", dbus.Array([], signature="s"), "",
                           dbus_interface="org.a11y.atspi.Registry")
    monitor = subprocess.Popen(
        ["dbus-monitor", "--address", address,
         "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged'"],
        stdout=subprocess.PIPE, text=True)
    print("listening", flush=True)
    source = None
    arguments = []
    for line in monitor.stdout:
        header = HEADER.match(line)
        if header:
            source, arguments = header.groups(), []
            continue
        if source is None:
            continue
        arguments.append(line.strip())
        # The state's name, then whether it is now set.
        if len(arguments) == 2:
            if arguments == ['string "focused"', "int32 1"]:
                node = bus.get_object(source[0], source[1], introspect=False)
                role = node.GetRoleName(dbus_interface=ACCESSIBLE)
                name = node.Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES)
                print(f"{text(role)}\t{text(name)}", flush=True)
            source = None


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
