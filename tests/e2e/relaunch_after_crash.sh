#!/usr/bin/env bash
# The whole program on a virtual display: a client killed while connected (SIGKILL, which it
# cannot catch) takes its core with it within a few seconds, and the core puts the desktop's
# proxy setting back. A core left behind all the same (here one started by hand from the same
# executable and configuration, as a run of an older client could leave) holds the fixed ports:
# a new client started on the same data folder connects all the same, and the one core left is
# its own. Ends only the processes it started. Usage: relaunch_after_crash.sh BIN_DIR
set -uo pipefail

source "$(dirname "$0")/lib/client.sh"

cores=() # the cores the clients started here; they outlive a killed client
cleanup() {
    for pid in "${pids[@]}" "${cores[@]}"; do kill "$pid" 2>/dev/null; done
    sleep 0.5
    for pid in "${pids[@]}" "${cores[@]}"; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}

# Whether process $1 is alive; a zombie holds nothing any more and does not count.
alive() { ps -o stat= -p "$1" 2>/dev/null | grep -qv '^Z'; }

# The live cores the client with pid $1 runs.
cores_of() {
    local pid
    for pid in $(pgrep -P "$1" -x libcore); do
        alive "$pid" && echo "$pid"
    done
}

connect() {
    ask click connectButton >/dev/null || fail "cannot click the connect button"
    wait_for "ask status | grep -qx Started" 60 || fail "the connection did not reach Started"
}

start_client
first_client="${pids[-1]}"
connect
wait_for "[ -n \"\$(cores_of $first_client)\" ]" 15 || fail "the first client runs no core"
old_core="$(cores_of "$first_client")"
cores+=($old_core)

kill -9 "$first_client"
wait_for "! alive $first_client" 15 || fail "the first client did not die"
wait_for "! alive $old_core" 5 || fail "the core of the killed client outlived it"
[ "$(gsettings get org.gnome.system.proxy mode)" = "'none'" ] ||
    fail "the desktop proxy still points at the ended core: $(gsettings get org.gnome.system.proxy mode)"

# A core left behind by other means, on the fixed ports.
"$BIN/libcore" run -c "$DATA/Working/config.json" >"$WORK/stray.log" 2>&1 &
old_core=$!
cores+=($old_core)
wait_for "grep -q 'core started' '$WORK/stray.log'" 15 || fail "the stray core did not start: $(cat "$WORK/stray.log")"

# The second client: same data folder, same automation socket (a stale one is replaced).
(cd "$WORK" && exec "$BIN/quillnet") >"$WORK/client2.log" 2>&1 &
second_client=$!
pids+=($second_client)
wait_for "ask status" 60 || fail "the second client did not come up"
wait_for "ask visible connectButton | grep -q true" 60 || fail "the second client's home page did not show"
connect
wait_for "[ -n \"\$(cores_of $second_client)\" ]" 15 || fail "the second client runs no core"
new_core="$(cores_of "$second_client")"
cores+=($new_core)

# Connected for good: the status holds, the old core is gone, the new one carries traffic.
sleep 2
[ "$(ask status)" = Started ] || fail "the connection did not hold: $(ask status)"
wait_for "! alive $old_core" 5 || fail "the core left by the killed client still runs"
[ "$(cores_of "$second_client" | wc -l)" = 1 ] || fail "the second client runs $(cores_of "$second_client" | wc -l) cores"
curl -sf -o /dev/null -x http://127.0.0.1:17890 "$ORIGIN/geo/ipapi/json" || fail "no traffic through the new core"
grep -q "Process started with PID: $new_core" "$DATA/startup_debug.log" ||
    fail "the running core is not the one the second client launched"

echo "PASS"
