"""Reads the real program's accessibility tree as a screen reader does (AT-SPI).

  a11y.py focus       the focused control that shows: "ROLE|NAME|WINDOW"; for a list's row,
                      "list|LIST:ROW|WINDOW"
  a11y.py rows NAME   how many rows the showing list NAME holds
  a11y.py windows     the titles of the program's showing windows, one a line
  a11y.py labels T    the texts of the labels of the showing window titled T, one a line
"""
import sys

import pyatspi




def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and child.name == "tonnelix":
            return child
    sys.exit("no application named tonnelix on the accessibility bus")


def walk(obj, window=None, parent=None):
    """Every object that shows, with its window and its parent."""
    try:
        if not obj.getState().contains(pyatspi.STATE_SHOWING):
            return
        count = obj.childCount
    except Exception:  # gone while being read
        return
    yield obj, window, parent
    for i in range(count):
        try:
            child = obj.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, window if window is not None else child, obj)


def main():
    what = sys.argv[1]
    if what == "windows":
        for i in range(app().childCount):
            window = app().getChildAtIndex(i)
            if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                print(window.name)
        return
    focused = None  # the deepest: a list and its current row both say they have the focus
    for obj, window, parent in walk(app()):
        role = obj.getRoleName()
        if what == "focus" and obj.getState().contains(pyatspi.STATE_FOCUSED):
            where = window.name if window else ""
            if role == "list item" and parent is not None:
                focused = f"list|{parent.name}:{obj.name}|{where}"
            else:
                focused = f"{role}|{obj.name}|{where}"
        if (what == "labels" and role == "label" and window is not None
                and window.name == sys.argv[2] and obj.name):
            print(obj.name)
        if what == "rows" and role == "list" and obj.name == sys.argv[2]:
            print(obj.childCount)
            return
    if what == "focus":
        print(focused or "")


main()
