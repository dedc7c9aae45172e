#!/usr/bin/env bash
# The cost of a busy core's output: the client connected and minimised while the stand-in core
# writes 50, 200 and 1000 lines a second (two per connection, as a core at info level does).
# For each rate: the client's CPU share over the run and the start-up log's size at its end.
# Prints figures; asserts nothing.
# Usage: core_log.sh BUILD_DIR [SECONDS [RATE...]]   (default: 30 s at 50 200 1000 lines/s)
set -uo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
SECS="${2:-30}"
shift 2 2>/dev/null || shift $#
RATES=("${@:-50 200 1000}")
RATES=(${RATES[*]})
HZ=$(getconf CLK_TCK)
source "$(dirname "$0")/../tests/e2e/lib/client.sh" "$BUILD/bin"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cpu_share() { local a b; a=$(ticks "$1"); sleep "$2"; b=$(ticks "$1"); awk -v a="$a" -v b="$b" -v hz="$HZ" -v s="$2" 'BEGIN { printf "%.2f", 100 * (b - a) / (hz * s) }'; }

start_stand_ins
printf '%-12s %10s %22s %22s\n' "lines/s" "seconds" "CPU, minimised (%)" "start-up log (KiB)"
for rate in "${RATES[@]}"; do
    rm -rf "$WORK/data" "$WORK/config" "$WORK/cache"
    export FAKECORE_LOG_LINES_PER_S="$rate"
    launch_client
    ask click connectButton >/dev/null
    wait_for "ask status | grep -qx Started" 60 || fail "no connection at $rate lines/s"
    ask minimize >/dev/null
    sleep 2
    cpu=$(cpu_share "$CLIENT" "$SECS")
    size=$(( $(stat -c %s "$DATA/startup_debug.log") / 1024 ))
    printf '%-12s %10s %22s %22s\n' "$rate" "$SECS" "$cpu" "$size"
    ask show >/dev/null
    ask click connectButton >/dev/null
    wait_for "ask status | grep -qx Stopped" 30
    kill "$CLIENT"
    wait "$CLIENT" 2>/dev/null
done
