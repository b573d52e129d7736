#!/usr/bin/python3
"""Reads a program's accessibility tree through AT-SPI, as a screen reader does.

usage: accessibility_tree.py APPLICATION [--prune NAME]...
Prints one line per accessible object of the application named APPLICATION, waiting up to
10 s for it to register: its depth, role, name, whether it has the keyboard focus ("focused"
or "-"), its extents on screen (x,y,w,h), its description and the names of the objects that
label it ("-" when none; a screen reader reads a combo box by its label, since its own name
is its current text), separated by tabs; line breaks in a text are written as \\n. The children of an object named NAME are left out (a list of
a thousand items takes seconds to read).
"""
import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
PROPERTIES = "org.freedesktop.DBus.Properties"
STATE_FOCUSED = 12
RELATION_LABELLED_BY = 2
SCREEN_COORDINATES = dbus.UInt32(0)


def connect():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    return dbus.bus.BusConnection(launcher.GetAddress(dbus_interface="org.a11y.Bus"))


def text(value):
    return str(value).replace("\\", "\\\\").replace("\n", "\\n").replace("\t", " ")


def labels(bus, node):
    names = []
    for kind, targets in node.GetRelationSet(dbus_interface=ACCESSIBLE):
        if kind == RELATION_LABELLED_BY:
            for target in targets:
                label = bus.get_object(target[0], target[1], introspect=False)
                names.append(text(label.Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES)))
    return "|".join(names) or "-"


def describe(bus, reference, depth, out, pruned):
    node = bus.get_object(reference[0], reference[1], introspect=False)

    def prop(name):
        return node.Get(ACCESSIBLE, name, dbus_interface=PROPERTIES)

    states = node.GetState(dbus_interface=ACCESSIBLE)
    focused = "focused" if states[0] & (1 << STATE_FOCUSED) else "-"
    try:
        extents = ",".join(str(int(v)) for v in
                           node.GetExtents(SCREEN_COORDINATES, dbus_interface=COMPONENT))
    except dbus.DBusException:
        extents = "-"
    out.append("\t".join([str(depth), text(node.GetRoleName(dbus_interface=ACCESSIBLE)),
                          text(prop("Name")), focused, extents, text(prop("Description")),
                          labels(bus, node)]))
    if str(prop("Name")) in pruned:
        return
    for child in node.GetChildren(dbus_interface=ACCESSIBLE):
        describe(bus, child, depth + 1, out, pruned)


def main():
    arguments = sys.argv[1:]
    if len(arguments) % 2 != 1 or any(a != "--prune" for a in arguments[1::2]):
        sys.exit(__doc__)
    pruned = set(arguments[2::2])
    bus = connect()
    registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                              introspect=False)
    for _ in range(100):
        for application in registry.GetChildren(dbus_interface=ACCESSIBLE):
            node = bus.get_object(application[0], application[1], introspect=False)
            if str(node.Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES)) == arguments[0]:
                out = []
                describe(bus, application, 0, out, pruned)
                print("\n".join(out))
                return
        time.sleep(0.1)
    sys.exit(f"no application named {arguments[0]!r} on the accessibility bus")


if __name__ == "__main__":
    main()
