#!/usr/bin/python3
"""Reports each accessible object that takes the keyboard focus, as a screen reader hears it.

usage: focused_names.py APPLICATION
Listens on the AT-SPI bus for focus changes, which is how a screen reader learns of a menu and
its items (a popup is no child of its application's tree). Waits up to 10 s for the
application named APPLICATION to register, prints "listening" once it has been asked to
report focus changes, then one line per object that gains the focus: its role and its name,
separated by a tab. Runs until it is stopped.
"""
import re
import subprocess
import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"
HEADER = re.compile(r"^signal .* sender=(\S+) .* path=([^;]+);")


def text(value):
    return str(value).replace("\\", "\\\\").replace("\n", "\\n").replace("\t", " ")


def wait_for(bus, application):
    registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                              introspect=False)
    for _ in range(100):
        for child in registry.GetChildren(dbus_interface=ACCESSIBLE):
            node = bus.get_object(child[0], child[1], introspect=False)
            if str(node.Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES)) == application:
                return
        time.sleep(0.1)
    sys.exit(f"no application named {application!r} on the accessibility bus")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    address = str(launcher.GetAddress(dbus_interface="org.a11y.Bus"))
    bus = dbus.bus.BusConnection(address)
    wait_for(bus, sys.argv[1])
    registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                              introspect=False)
    monitor = subprocess.Popen(
        ["dbus-monitor", "--address", address,
         "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged'"],
        stdout=subprocess.PIPE, text=True)
    # An application reports only the events some listener has asked for, and learns of a
    # new listener from a signal, which it may miss while it is still setting up its side of
    # the bus; asked again a moment later, it has heard.
    for _ in range(2):
        registry.RegisterEvent("object:state-changed:focused", dbus.Array([], signature="s"),
                               "", dbus_interface="org.a11y.atspi.Registry")
        time.sleep(1)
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
