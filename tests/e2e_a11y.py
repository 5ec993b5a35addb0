#!/usr/bin/python3
"""Reads the running Norvale window through the screen readers' interface
(AT-SPI), as a screen reader would.

  e2e_a11y.py focus          the focused control: "role|name"
  e2e_a11y.py nameless       every control without an accessible name
  e2e_a11y.py rows NAME      the rows of the list named NAME, one a line
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

CONTROLS = {"push button", "radio button", "check box", "text", "table", "panel"}


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Norvale":
            return app
    sys.exit("Norvale is not on the accessibility bus")


def controls(node, depth=0):
    """The window's controls; the inside of a list (its cells and header) is
    read through the table interface instead."""
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        if child.get_role_name() != "table":
            yield from controls(child, depth + 1)


def main():
    what = sys.argv[1]
    app = application()
    if what == "focus":
        for c in controls(app):
            if c.get_state_set().contains(Atspi.StateType.FOCUSED):
                print(f"{c.get_role_name()}|{c.get_name()}")
                return
        print("nothing")
    elif what == "nameless":
        for c in controls(app):
            role = c.get_role_name()
            # a list's viewport and the window's own filler carry no caption
            if role in CONTROLS and not c.get_name() and c.get_parent().get_role_name() != "table" \
                    and not (role == "panel" and c.get_child_count() == 0):
                print(role)
    elif what == "rows":
        for c in controls(app):
            if c.get_role_name() == "table" and c.get_name() == sys.argv[2]:
                for r in range(Atspi.Table.get_n_rows(c)):
                    print(Atspi.Table.get_accessible_at(c, r, 0).get_name())
                return
        sys.exit(f"no list named {sys.argv[2]}")


main()
