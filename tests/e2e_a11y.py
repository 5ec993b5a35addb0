#!/usr/bin/python3
"""Reads the running Norvale window through the screen readers' interface
(AT-SPI), as a screen reader would.

  e2e_a11y.py focus          the focused control: "role|name"
  e2e_a11y.py nameless       every control without an accessible name
  e2e_a11y.py rows NAME      the rows of the list named NAME, one a line
  e2e_a11y.py centres VAR=ROLE|NAME[|LIST]...
                             for each control of that role and accessible
                             name, a line `VAR=(X Y)`: its centre in pixels
                             of its window's client area, for bash to read;
                             with LIST, of the controls so named the nearest
                             below the list named LIST (two lists have a
                             "Clear List" each). Fails while a control is
                             missing or not yet laid out.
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


def centre(control, found):
    """The centre of the control named `control` (ROLE|NAME[|LIST]), from
    `found`, which maps role|name to the extents of every control so named."""
    role, name, *below = control.split("|")
    candidates = found.get(f"{role}|{name}", [])
    if below:
        lists = found.get(f"table|{below[0]}", [])
        if len(lists) != 1:
            return None
        bottom = lists[0].y + lists[0].height
        candidates = sorted((e for e in candidates if e.y >= bottom), key=lambda e: e.y)[:1]
    if len(candidates) != 1 or candidates[0].width <= 0 or candidates[0].height <= 0:
        return None
    e = candidates[0]
    return e.x + e.width // 2, e.y + e.height // 2


def centres(app, assignments):
    wanted_controls = [a.split("=", 1) for a in assignments]
    wanted = set()
    for _, control in wanted_controls:
        role, name, *below = control.split("|")
        wanted.add(f"{role}|{name}")
        wanted.update(f"table|{b}" for b in below)
    found = {}
    # Qt gives no extents relative to the window (it answers in the screen's
    # for those too): each control's are taken from its window's.
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is None:
            continue
        origin = window.get_extents(Atspi.CoordType.SCREEN)
        for c in controls(window):
            key = f"{c.get_role_name()}|{c.get_name()}"
            if key in wanted:
                e = c.get_extents(Atspi.CoordType.SCREEN)
                e.x, e.y = e.x - origin.x, e.y - origin.y
                found.setdefault(key, []).append(e)
    lines = []
    for var, control in wanted_controls:
        point = centre(control, found)
        if point is None:
            sys.exit(f"no single control {control} on the screen")
        lines.append(f"{var}=({point[0]} {point[1]})")
    print("\n".join(lines))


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
    elif what == "centres":
        centres(app, sys.argv[2:])


main()
