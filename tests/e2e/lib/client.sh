# Shared by the whole-program tests and the window benchmark (sourced, not run): a work folder
# removed on exit, the stand-in backend, a virtual display and the client with its automation
# channel. Source it with the bin folder as the first argument, then call start_client (or
# start_stand_ins, then launch_client).

BIN="$(cd "$1" && pwd)"
ARTIFACTS="$(dirname "$BIN")/e2e-artifacts"
mkdir -p "$ARTIFACTS"
WORK="$(mktemp -d)"
SOCK="$WORK/automation.sock"
DATA="$WORK/data/Quillnet/Quillnet"
pids=()

# The cores that a client of this test started: their configuration lies in its work folder.
# Cores of anyone else (a client the user is running, say) are never touched.
our_cores() {
    local pid
    for pid in $(pgrep -u "$(id -u)" -x libcore); do
        tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$WORK/" && echo "$pid"
    done
}

# True when nothing listens on the loopback port $1.
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

cleanup() {
    # Under `set -e` a process that has already ended must not fail the clean-up.
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    sleep 0.5
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    local cores
    cores="$(our_cores)"
    [ -n "$cores" ] && kill $cores 2>/dev/null
    # The next test needs the core's fixed ports: leave only once our cores are gone.
    wait_for '[ -z "$(our_cores)" ]' 5
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    cp "$WORK/client.log" "$ARTIFACTS/$(basename "$0" .sh).client.log" 2>/dev/null
    echo "--- client log (tail)" >&2
    tail -n 40 "$WORK/client.log" >&2
    echo "--- start-up log" >&2
    cat "$DATA/startup_debug.log" >&2 2>/dev/null
    exit 1
}

# Polls `$1` (a command) every 200 ms for up to `$2` seconds.
wait_for() {
    local deadline=$((SECONDS + $2))
    while ((SECONDS < deadline)); do
        eval "$1" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

ask() { "$BIN/quillnet-automate" "$SOCK" "$@"; }

# The stand-in backend on a free port and a virtual display of our own, with the environment
# that points a client started from here at them and at a data folder inside the work folder.
start_stand_ins() {
    # The stand-in backend on a free port.
    "$BIN/quillnet-devbackend" --port 0 >"$WORK/backend.out" 2>"$WORK/backend.err" &
    pids+=($!)
    wait_for "grep -q 'listening on' '$WORK/backend.out'" 15 || fail "the backend did not start"
    ORIGIN="$(sed -n 's/^listening on \(http[^ ]*\).*/\1/p' "$WORK/backend.out" | head -n1)"

    # A virtual display of our own.
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.err" &
    pids+=($!)
    wait_for "[ -s '$WORK/display' ]" 15 || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$WORK/display")"

    # A session bus of our own: the client's credential entry, tray icon and desktop settings
    # never reach the user's desktop session.
    dbus-daemon --session --nofork --print-address=3 3>"$WORK/bus" 2>"$WORK/bus.err" &
    pids+=($!)
    wait_for "[ -s '$WORK/bus' ]" 15 || fail "dbus-daemon did not start"
    export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$WORK/bus")"
    export QUILLNET_CREDENTIAL_SERVICE="Quillnet-test"

    # Desktop settings (the proxy setting the core points at itself) in a file of the work folder.
    export XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache" GSETTINGS_BACKEND=keyfile
    export QUILLNET_API_BASE="$ORIGIN/api" QUILLNET_HOST_FILE_URL="$ORIGIN/host_bl.txt"
    export QUILLNET_GEO_IPAPI="$ORIGIN/geo/ipapi" QUILLNET_GEO_IPAPICOM="$ORIGIN/geo/ip-api"
    export QUILLNET_GEO_IPINFO="$ORIGIN/geo/ipinfo" QUILLNET_GEO_CFTRACE="$ORIGIN/geo/cf"
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:detect_odr_violation=0:max_free_fill_size=4096}"
}

# Backend, display and client; returns once the home page shows and the client signed itself in.
start_client() {
    start_stand_ins
    launch_client
}

# The client against stand-ins already started; returns once the home page shows and the
# client signed itself in.
launch_client() {
    # The core's fixed ports must be free: a core of an earlier test that is still ending is given
    # a moment; anything else holding them (a client the user runs) is left alone, and the test
    # stops here.
    wait_for "port_free 17890 && port_free 33564" 10 ||
        fail "the core's ports 17890/33564 are taken (a running client?); run the tests in a network namespace of their own"
    export QUILLNET_AUTOMATION="$SOCK"
    # The sign-in awaited below must be this client's own, not one of a client started before.
    curl -sf -X DELETE "$ORIGIN/__test/requests" >/dev/null

    # The client, with libcore beside it in the bin folder.
    (cd "$WORK" && exec "$BIN/quillnet") >"$WORK/client.log" 2>&1 &
    pids+=($!)
    CLIENT=$!
    wait_for "ask status" 60 || fail "the client did not come up"
    wait_for "ask visible connectButton | grep -q true" 60 || fail "the home page did not show"

    # A fresh installation asks for consent first.
    wait_for "ask visible consentAccept | grep -q true" 30 || fail "the consent dialog did not show"
    sleep 0.5 # its entrance
    ask click consentAccept >/dev/null
    wait_for "ask visible consentAccept | grep -q missing" 10 || fail "the consent dialog did not close"

    # It signs in by itself as a device account.
    wait_for "curl -sf '$ORIGIN/__test/requests' | grep -q '/v1/auth/user'" 30 || fail "the client did not sign in"
    # The account and node buttons take input once start-up has finished.
    wait_for "ask ready | grep -qx true" 30 || fail "start-up did not finish"
}
