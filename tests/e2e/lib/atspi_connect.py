#!/usr/bin/env python3
"""Drives the client the way a screen reader does, over AT-SPI (python3-gi, gir1.2-atspi-2.0).

Finds the client's application by its process id, the connect button by its role and its name,
presses it through its action (no mouse, no key), and reads the state the tree then reports:
first the connected state, then, after a second press, the disconnected one.
Usage: atspi_connect.py PID TIMEOUT_SECONDS GO_FILE: the second press waits until GO_FILE exists
(the caller has checked the connection its own way). Exit status 0 when every step was seen.
"""
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

DISCONNECTED = "智能路由，未连接"
CONNECTED = "已连接"
BUTTON_ROLES = (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON)


def say(text):
    print(text, flush=True)


def children(node):
    try:
        count = node.get_child_count()
    except GLib.Error:
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except GLib.Error:
            continue
        if child is not None:
            yield child


def walk(node, depth=0):
    yield node
    if depth < 80:
        for child in children(node):
            yield from walk(child, depth + 1)


def application(pid):
    for app in children(Atspi.get_desktop(0)):
        try:
            if app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue
    return None


def fresh(node):
    try:
        node.clear_cache()
    except (GLib.Error, AttributeError):
        pass
    return node


def button(app, name):
    for node in walk(fresh(app)):
        try:
            if node.get_role() in BUTTON_ROLES and fresh(node).get_name() == name:
                return node
        except GLib.Error:
            continue
    return None


def until(what, probe, deadline):
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.3)
    say("FAIL: " + what)
    sys.exit(1)


def press(node):
    names = [node.get_name_for_action(i) if hasattr(node, "get_name_for_action") else node.get_action_name(i)
             for i in range(node.get_n_actions())]
    say("actions: " + ", ".join(names))
    for i, name in enumerate(names):
        if name.lower() == "press":
            if not node.do_action(i):
                say("FAIL: the press action was refused")
                sys.exit(1)
            return
    say("FAIL: the connect button has no press action")
    sys.exit(1)


def checked(node):
    return fresh(node).get_state_set().contains(Atspi.StateType.CHECKED)


def main():
    pid, limit, go = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
    Atspi.init()
    deadline = time.monotonic() + limit
    app = until("the client is not in the accessibility tree", lambda: application(pid), deadline)
    say("application: %s" % app.get_name())

    idle = until("no button named %r" % DISCONNECTED, lambda: button(app, DISCONNECTED), deadline)
    say("found: %s %r" % (idle.get_role_name(), idle.get_name()))
    if checked(idle):
        say("FAIL: the disconnected button reports itself checked")
        sys.exit(1)
    press(idle)

    on = until("the tree never reported %r" % CONNECTED, lambda: button(app, CONNECTED), deadline)
    say("connected: %s %r checked=%s" % (on.get_role_name(), on.get_name(), checked(on)))
    if not checked(on):
        say("FAIL: the connected button does not report itself checked")
        sys.exit(1)
    print("CONNECTED", flush=True)

    until("no go-ahead to disconnect", lambda: os.path.exists(go), deadline)
    press(on)
    until("the tree never reported %r again" % DISCONNECTED, lambda: button(app, DISCONNECTED), deadline)
    say("disconnected again")


if __name__ == "__main__":
    main()
