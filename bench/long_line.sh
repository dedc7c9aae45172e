#!/usr/bin/env bash
# What one long line from the core costs with the log viewer open: for each length, the client
# connected with the viewer on screen while the stand-in core writes one line of that many bytes
# to its error stream. Printed per length: the longest wait for the interface thread to answer
# (an automation round trip, polled every 250 ms), requests through the proxy that failed out of
# those made, and the client's memory before and after. Prints figures; asserts nothing.
# Usage: long_line.sh BUILD_DIR [SECONDS [BYTES...]]   (default: 20 s at 204800 512000 2097152)
set -uo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
SECS="${2:-20}"
SIZES=("${@:3}")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(204800 512000 2097152)
source "$(dirname "$0")/../tests/e2e/lib/client.sh" "$BUILD/bin"
rss_mb() { awk '/^VmRSS/ { printf "%d", $2 / 1024 }' "/proc/$1/status"; }
now_ms() { date +%s%3N; }

start_stand_ins
printf '%-10s %24s %22s %18s\n' "bytes" "longest UI answer (ms)" "proxy failed / made" "RSS before→after (MB)"
for size in "${SIZES[@]}"; do
    rm -rf "$WORK/data" "$WORK/config" "$WORK/cache"
    export FAKECORE_LONG_LINE_BYTES="$size" FAKECORE_LONG_LINE_AFTER_MS=15000
    launch_client
    ask click connectButton >/dev/null
    wait_for "ask status | grep -qx Started" 60 || fail "no connection at $size bytes"
    ask click mineButton >/dev/null
    wait_for "ask click mineEntry_setting" 10
    wait_for "ask click settingLogs" 10
    wait_for "ask visible logList | grep -qx true" 10 || fail "no log viewer"
    before=$(rss_mb "$CLIENT")
    longest=0 made=0 failed=0
    end=$((SECONDS + SECS))
    while ((SECONDS < end)); do
        t0=$(now_ms)
        ask status >/dev/null
        took=$(($(now_ms) - t0))
        ((took > longest)) && longest=$took
        made=$((made + 1))
        curl -s -o /dev/null --max-time 2 -x http://127.0.0.1:17890 "$ORIGIN/" || failed=$((failed + 1))
        sleep 0.25
    done
    printf '%-10s %24s %22s %18s\n' "$size" "$longest" "$failed / $made" "$before→$(rss_mb "$CLIENT")"
    # Quitting ends the core in order; the next length's core needs its ports back.
    kill "$CLIENT"
    wait "$CLIENT" 2>/dev/null
    wait_for '[ -z "$(our_cores)" ]' 15 || fail "the core of the $size-byte run did not end"
done
