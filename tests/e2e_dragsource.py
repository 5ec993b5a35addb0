#!/usr/bin/python3
"""A drag source for the end-to-end tests: a small GTK 3 window whose one
widget starts a real XDND drag, as a file manager does, when the mouse is
pressed on it and moved.

Usage: e2e_dragsource.py [--text] [--accept-here] [--at X,Y] PATH...

The drag offers the given paths as "file:" addresses:
  - by default as text/uri-list (what file managers offer);
  - with --text only as text/plain, the addresses being its text.
With --accept-here the widget also takes drags of what it offers, so that
the drag is accepted while the pointer is still on it: a later refusal by
another window is then seen as a change of the drag's action.

Lines written to standard output, one event each, for the test to wait on:
  window XID               the source window is shown (XID in decimal)
  begin                    the drag has started
  target ACTION XID        what the window under the pointer answered: the
                           action it accepts (0: none, 2: copy) and the
                           window's XID (0: none that takes drags)
  sent TYPE                the drop target asked for the data as TYPE
  result dropped           the target took the drop and finished with it
  result refused REASON    the drag ended without a drop (GtkDragResult)
The program ends after its one drag, or after 120 s without one.
"""
import argparse
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402


def say(*words):
    print(*words, flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--text", action="store_true", help="offer text/plain only")
    parser.add_argument("--accept-here", action="store_true", help="take the drag on the source itself")
    parser.add_argument("--at", default="0,0", help="where the window stands on the screen")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    x, y = (int(v) for v in args.at.split(","))

    # Gio spells local paths as addresses the way file managers do: every
    # byte outside the unreserved set percent-escaped.
    uris = [Gio.File.new_for_path(p).get_uri() for p in args.paths]
    mime = "text/plain" if args.text else "text/uri-list"
    targets = [Gtk.TargetEntry.new(mime, 0, 0)]

    window = Gtk.Window(title="Norvale test drag source")
    window.set_default_size(200, 100)
    window.move(x, y)
    handle = Gtk.EventBox()
    handle.add(Gtk.Label(label="drag from here"))
    window.add(handle)

    handle.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, targets, Gdk.DragAction.COPY)
    if args.accept_here:
        handle.drag_dest_set(Gtk.DestDefaults.MOTION, targets, Gdk.DragAction.COPY)

    def on_data_get(_widget, _context, selection, _info, _time):
        target = selection.get_target().name()
        say("sent", target)
        if args.text:
            selection.set(selection.get_target(), 8, "\r\n".join(uris).encode())
        else:
            selection.set_uris(uris)

    drag = {"context": None, "seen": None, "failed": None}

    # The answer of the window under the pointer is not signalled in every
    # case (a refusal after an acceptance is), so it is looked at often.
    def watch():
        context = drag["context"]
        if context is None:
            return False
        dest = context.get_dest_window()
        seen = (int(context.get_selected_action()), dest.get_xid() if dest else 0)
        if seen != drag["seen"]:
            drag["seen"] = seen
            say("target", *seen)
        return True

    def on_begin(_widget, context):
        drag["context"] = context
        say("begin")
        GLib.timeout_add(10, watch)

    def on_failed(_widget, _context, result):
        drag["failed"] = int(result)
        return False

    def on_end(_widget, _context):
        watch()
        drag["context"] = None
        if drag["failed"] is None:
            say("result dropped")
        else:
            say("result refused", drag["failed"])
        GLib.idle_add(Gtk.main_quit)

    handle.connect("drag-data-get", on_data_get)
    handle.connect("drag-begin", on_begin)
    handle.connect("drag-failed", on_failed)
    handle.connect("drag-end", on_end)
    window.connect("destroy", Gtk.main_quit)

    def shown(_widget, _event):
        say("window", window.get_window().get_xid())
        return False

    window.connect("map-event", shown)
    window.show_all()
    GLib.timeout_add_seconds(120, Gtk.main_quit)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
