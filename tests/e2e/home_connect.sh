#!/usr/bin/env bash
# The whole program on a virtual display: the client signs in to the stand-in backend by
# itself, a click on the connect button connects through the stand-in core (which is told to
# select "auto"), traffic through the local proxy shows up as a speed on the home page, and a
# second click disconnects and leaves no core behind. Usage: home_connect.sh BIN_DIR
set -uo pipefail

source "$(dirname "$0")/lib/client.sh"
start_client

start_ms=$(date +%s%3N)
ask click connectButton >/dev/null || fail "cannot click the connect button"
wait_for "ask status | grep -qx Started" 60 || fail "the connection did not reach Started"
echo "connect click to Started: $(( $(date +%s%3N) - start_ms )) ms"

wait_for "grep -q 'selected auto' '$DATA/startup_debug.log'" 30 || fail "the core was not told to select auto"

# Traffic through the local mixed inbound, until the home page shows a live speed.
head -c 400000 /dev/urandom >"$WORK/payload"
speed_seen() {
    curl -s -o /dev/null -x http://127.0.0.1:17890 --data-binary @"$WORK/payload" "$ORIGIN/geo/ipapi/json"
    local up down
    up="$(ask text uploadSpeed)"
    down="$(ask text downloadSpeed)"
    echo "speeds: up $up, down $down"
    [[ "$up" =~ (k/s|m/s|GB)$ && "$up" != "0.0 k/s" ]]
}
wait_for speed_seen 30 || fail "no speed showed on the home page"
ask grab "$ARTIFACTS/home_connected.png" >/dev/null || fail "cannot save the screenshot"

ask click connectButton >/dev/null || fail "cannot click the connect button again"
wait_for "ask status | grep -qx Stopped" 30 || fail "the connection did not stop"
wait_for '[ -z "$(our_cores)" ]' 15 || fail "a libcore process was left running"

echo "PASS (screenshot: $ARTIFACTS/home_connected.png)"
