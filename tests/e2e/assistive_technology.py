#!/usr/bin/python3
"""The app as assistive technology sees it: its accessible tree on the accessibility bus.

Run with the app's session bus in DBUS_SESSION_BUS_ADDRESS (and no DISPLAY, so that the
bus is asked for the accessibility bus and no stale X property is read). One command per
run; answers are JSON on one line.

  unnamed PID                 controls of every window of PID that have no usable name
  windows PID                 titles of PID's windows
  focused PID                 the control that has the keyboard focus, if the bus shows one
  find PID TITLE ROLE NAME    whether a control is in the window, with its value and states
  act PID TITLE ROLE NAME     performs the control's first action (a press, a toggle)
  type PID TITLE ROLE NAME TEXT   puts TEXT into an editable control
"""

import json
import re
import sys

import pyatspi

# Roles a keyboard user can operate: each must tell what it is called.
ACTIONABLE = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_CHECK_MENU_ITEM,
    pyatspi.ROLE_RADIO_MENU_ITEM,
    pyatspi.ROLE_LINK,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_PAGE_TAB,
    # A meter is read, not pressed, but without a name its value means nothing.
    pyatspi.ROLE_LEVEL_BAR,
}

# With no name of its own the toolkit reports the widget's type ("GtkImage",
# "gtkmm__GtkButton"): to a listener that is no name either.
TYPE_NAME = re.compile(r"^(gtkmm__)?(Gtk|Adw|WebKit|QD)[A-Za-z]*$|^gtkmm__")


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def windows(pid):
    app = application(pid)
    if app is None:
        return []
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def descendants(node, path=()):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        step = path + (child.getRoleName(),)
        yield child, step
        yield from descendants(child, step)


def unusable(name):
    return not name.strip() or TYPE_NAME.match(name) is not None


def unnamed(pid):
    found = []
    for window in windows(pid):
        for node, path in descendants(window):
            if node.getRole() in ACTIONABLE and unusable(node.name):
                found.append({
                    "window": window.name,
                    "role": node.getRoleName(),
                    "name": node.name,
                    "description": node.description,
                    "path": " > ".join(path),
                })
    return found


def extent_area(node):
    try:
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return 0
    return max(extents.width, 0) * max(extents.height, 0)


def control(pid, title, role, name):
    """The sensitive control with this role and name; one that takes room on screen first,
    since the toolkit also lists widgets of views that are not shown."""
    for window in windows(pid):
        if window.name != title:
            continue
        matches = [node for node, _ in descendants(window)
                   if node.getRoleName() == role and node.name == name
                   and node.getState().contains(pyatspi.STATE_SENSITIVE)]
        matches.sort(key=extent_area, reverse=True)
        if matches:
            return matches[0]
    return None


def focused(pid):
    for window in windows(pid):
        for node, _ in descendants(window):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return {"found": True, "window": window.name, "role": node.getRoleName(),
                        "name": node.name}
    return {"found": False}


def value_of(node):
    try:
        return node.queryValue().currentValue
    except NotImplementedError:
        return None


def main(argv):
    command, pid = argv[1], int(argv[2])
    if command == "unnamed":
        return unnamed(pid)
    if command == "focused":
        return focused(pid)
    if command == "windows":
        return [window.name for window in windows(pid)]
    node = control(pid, *argv[3:6])
    if node is None:
        return {"found": False}
    if command == "act":
        action = node.queryAction()
        if action.nActions == 0:
            return {"found": False, "why": "the control offers no action"}
        action.doAction(0)
    elif command == "type":
        node.queryEditableText().setTextContents(argv[6])
    return {"found": True, "value": value_of(node), "states": [
        pyatspi.stateToString(state) for state in node.getState().getStates()]}


if __name__ == "__main__":
    print(json.dumps(main(sys.argv)))
