#!/usr/bin/env bash
# A real screen reader's path through the whole program on a virtual display: the client runs
# with its AT-SPI bridge on a private session bus (whose accessibility bus at-spi2-core starts);
# a Python client of the accessibility tree finds the connect button by its role and name,
# presses it through its action, reads the connected state from the tree, and presses it again
# to disconnect. The stand-in core carries the connection. Usage: screen_reader.sh BIN_DIR
set -uo pipefail

source "$(dirname "$0")/lib/client.sh"
# Debian's own Python: the GObject bindings are installed for it, not for another one on the path.

command -v /usr/libexec/at-spi-bus-launcher >/dev/null ||
    fail "at-spi2-core is not installed (scripts/setup installs it)"
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' 2>/dev/null ||
    fail "python3-gi with gir1.2-atspi-2.0 is not installed (scripts/setup installs them)"

start_stand_ins
# The bridge talks to assistive tools even when the desktop says none runs, and the
# accessibility bus keeps its socket in the work folder.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
launch_client

# The accessibility bus and its registry were started by our session bus for this client; they
# end with the test.
for pid in "${pids[@]}"; do
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = dbus-daemon ]; then
        for child in $(pgrep -P "$pid"); do pids+=("$child"); done
    fi
done

/usr/bin/python3 "$(dirname "$0")/lib/atspi_connect.py" "$CLIENT" 90 "$WORK/go" >"$WORK/atspi.out" 2>&1 &
reader=$!
wait_for "grep -q '^CONNECTED' '$WORK/atspi.out'" 120 || { cat "$WORK/atspi.out" >&2; fail "the tree never showed the connection"; }
# What the tree said matches what the client did.
[ "$(ask status)" = Started ] || { cat "$WORK/atspi.out" >&2; fail "the tree said connected, the client says $(ask status)"; }
touch "$WORK/go"
wait "$reader" || { cat "$WORK/atspi.out" >&2; fail "the screen reader's steps failed"; }
cat "$WORK/atspi.out"
wait_for "ask status | grep -qx Stopped" 30 || fail "the connection did not stop"
wait_for '[ -z "$(our_cores)" ]' 15 || fail "a libcore process was left running"

echo "PASS"
