# Shared by the whole-program tests and the window benchmark (sourced, not run): a work folder
# removed on exit, the stand-in backend, a virtual display and the client with its automation
# channel. Source it with the bin folder as the first argument, then call start_client (or only
# start_stand_ins).

BIN="$(cd "$1" && pwd)"
ARTIFACTS="$(dirname "$BIN")/e2e-artifacts"
mkdir -p "$ARTIFACTS"
WORK="$(mktemp -d)"
SOCK="$WORK/automation.sock"
DATA="$WORK/data/Quillnet/Quillnet"
pids=()

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    sleep 0.5
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
    pkill -u "$(id -u)" -x libcore 2>/dev/null
    # The next test needs the core's fixed ports: leave only once the core is gone.
    wait_for "! pgrep -u $(id -u) -x libcore" 5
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

    export XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache"
    export QUILLNET_API_BASE="$ORIGIN/api" QUILLNET_HOST_FILE_URL="$ORIGIN/host_bl.txt"
    export QUILLNET_GEO_IPAPI="$ORIGIN/geo/ipapi" QUILLNET_GEO_IPAPICOM="$ORIGIN/geo/ip-api"
    export QUILLNET_GEO_IPINFO="$ORIGIN/geo/ipinfo" QUILLNET_GEO_CFTRACE="$ORIGIN/geo/cf"
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:detect_odr_violation=0}"
}

# Backend, display and client; returns once the home page shows and the client signed itself in.
start_client() {
    # A core left over from another run would hold the fixed ports; one that is still ending is
    # given a moment.
    wait_for "! pgrep -u $(id -u) -x libcore" 10 || fail "a libcore process is already running"
    start_stand_ins
    export QUILLNET_AUTOMATION="$SOCK"

    # The client, with libcore beside it in the bin folder.
    (cd "$WORK" && exec "$BIN/quillnet") >"$WORK/client.log" 2>&1 &
    pids+=($!)
    wait_for "ask status" 60 || fail "the client did not come up"
    wait_for "ask visible connectButton | grep -q true" 60 || fail "the home page did not show"

    # A fresh installation asks for consent first.
    wait_for "ask visible consentAccept | grep -q true" 30 || fail "the consent dialog did not show"
    sleep 0.5 # its entrance
    ask click consentAccept >/dev/null
    wait_for "ask visible consentAccept | grep -q missing" 10 || fail "the consent dialog did not close"

    # It signs in by itself as a device account.
    wait_for "curl -sf '$ORIGIN/__test/requests' | grep -q '/v1/auth/user'" 30 || fail "the client did not sign in"
}
