#!/usr/bin/env bash
# The client's window against a bare frameless Qt Quick window (one animated disc and a line of
# Chinese text under a QApplication), both on the same virtual display and renderer: start to
# first frame, memory after 5 s, CPU share over 10 s (visible and disconnected, on the node page
# once its list stands still, visible and connected, hidden, minimised), and the time from the
# connect click to "Started" against the stand-ins. Runs once per scene graph renderer: the
# software one the client picks on a machine without a graphics card, and OpenGL (here drawn by
# Mesa on the processor; BENCH_RENDERERS=software measures one). The start-up figures are the
# median of BENCH_RUNS (5) starts of each window, and again of BENCH_PAIRS (11) back-to-back pairs
# of starts with the median of the pairs' ratios. Prints figures; asserts nothing.
# Usage: home_window.sh BUILD_DIR
set -uo pipefail
BUILD="$(cd "${1:?build dir}" && pwd)"
BARE="$BUILD/bin/bare_window"
HZ=$(getconf CLK_TCK)
source "$(dirname "$0")/../tests/e2e/lib/client.sh" "$BUILD/bin"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
# CPU share of one core, in percent, over $2 seconds.
cpu_share() { local a b; a=$(ticks "$1"); sleep "$2"; b=$(ticks "$1"); awk -v a="$a" -v b="$b" -v hz="$HZ" -v s="$2" 'BEGIN { printf "%.2f", 100 * (b - a) / (hz * s) }'; }
row() { printf '%-44s %12s %12s %8s\n' "$1" "$2" "$3" "${4:-}"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0 && a ~ /^[0-9.]+$/) printf "%.2fx", a / b; else print "?" }'; }
first_frame_ms() { # $1 log file, $2 pattern, $3 launch time
    local at; at=$(sed -n "s/.*$2 at \([0-9]*\).*/\1/p" "$1" | head -n1); [ -n "$at" ] && echo $((at - $3)) || echo "?"
}

start_stand_ins

# Each start comes after a quiet half second, with a fresh installation's folders: a start
# right after the other window's exit shared the processor and the display server with that
# window's teardown: the client, always started so, took 3 to 12 ms longer to reach its
# application object and connect to the display.
quiet() { sleep 0.5; rm -rf "$WORK/data" "$WORK/config" "$WORK/cache"; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "?"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One start of the bare window and one of the client, each measured alike: start to first frame,
# memory after 5 s, CPU over 10 s visible and idle. Appends a line to $WORK/samples; leaves the
# client running (pid in $client) for the figures that are taken once.
sample() {
    # The bare window.
    quiet
    launch=$(date +%s%3N)
    "$BARE" 2>"$WORK/bare.log" &
    bare=$!
    pids+=($bare)
    wait_for "grep -q 'first frame' '$WORK/bare.log'" 30
    bare_frame=$(first_frame_ms "$WORK/bare.log" "first frame" "$launch")
    sleep 5
    bare_rss=$(rss_kb $bare)
    bare_cpu=$(cpu_share $bare 10)
    kill $bare
    wait $bare 2>/dev/null

    # The client, disconnected.
    quiet
    launch=$(date +%s%3N)
    QUILLNET_AUTOMATION="$SOCK" "$BIN/quillnet" 2>"$WORK/client.log" >/dev/null &
    client=$!
    pids+=($client)
    wait_for "grep -q 'first home frame' '$WORK/client.log'" 60
    client_home=$(first_frame_ms "$WORK/client.log" "first home frame" "$launch")
    # A fresh installation asks for consent over the home page; the figures are the home page's.
    wait_for "ask visible consentAccept | grep -q true" 30
    sleep 0.5 # its entrance
    ask click consentAccept >/dev/null
    wait_for "ask visible consentAccept | grep -q missing" 10
    sleep 5
    client_rss=$(rss_kb $client)
    cpu_idle=$(cpu_share $client 10)
    echo "$bare_frame $client_home $bare_rss $client_rss $bare_cpu $cpu_idle" >>"$WORK/samples"
}

# Start-up alone, in pairs: the bare window and then the client (the other way round every
# second pair), each ended once its first frame is logged. On a virtual machine whose speed
# drifts from minute to minute, starts taken seconds apart compare fairly where the samples
# above, a quarter of a minute apart, do not. Prints the medians and the median of the pairs'
# ratios.
paired_starts() {
    local pair first bare_ms client_ms launch pid
    : >"$WORK/pairs"
    for ((pair = 1; pair <= PAIRS; pair++)); do
        for first in bare client; do
            if [ $((pair % 2)) = 0 ]; then [ "$first" = bare ] && first=client || first=bare; fi
            quiet
            launch=$(date +%s%3N)
            if [ "$first" = bare ]; then
                "$BARE" 2>"$WORK/bare.log" &
                pid=$!
                wait_for "grep -q 'first frame' '$WORK/bare.log'" 30
                bare_ms=$(first_frame_ms "$WORK/bare.log" "first frame" "$launch")
            else
                QUILLNET_AUTOMATION="$SOCK" "$BIN/quillnet" 2>"$WORK/client.log" >/dev/null &
                pid=$!
                wait_for "grep -q 'first home frame' '$WORK/client.log'" 60
                client_ms=$(first_frame_ms "$WORK/client.log" "first home frame" "$launch")
            fi
            kill $pid
            wait $pid 2>/dev/null
            wait_for '[ -z "$(our_cores)" ]' 10
        done
        echo "$bare_ms $client_ms" >>"$WORK/pairs"
    done
    local bare client pairs_ratio
    bare=$(awk '{ print $1 }' "$WORK/pairs" | median)
    client=$(awk '{ print $2 }' "$WORK/pairs" | median)
    pairs_ratio=$(awk '$1 > 0 { printf "%.3f\n", $2 / $1 }' "$WORK/pairs" | median)
    row "start to first home-page frame, $PAIRS pairs (ms)" "$bare" "$client" "${pairs_ratio}x"
}

# Column $1 of the samples, median.
col() { awk -v c="$1" '{ print $c }' "$WORK/samples" | median; }

measure() {
    : >"$WORK/samples"
    for ((run = 1; run <= RUNS; run++)); do
        sample
        if ((run < RUNS)); then
            kill $client
            wait $client 2>/dev/null
            wait_for '[ -z "$(our_cores)" ]' 10
        fi
    done

    # The node page with a region chosen, once the switch is done and the page stands still
    # (while "automatic" is chosen its ring keeps expanding, by design). Choosing connects;
    # the connection is ended again before the figures below.
    wait_for "ask ready | grep -qx true" 30
    ask click proxyNodeView >/dev/null
    wait_for "ask visible premiumNodeItem_JP | grep -q true" 30
    sleep 1
    ask click premiumNodeItem_JP >/dev/null
    wait_for "ask status | grep -qx Started" 60
    sleep 4
    cpu_nodes=$(cpu_share $client 10)
    ask click headerBack >/dev/null
    wait_for "ask visible connectButton | grep -q true" 10
    ask click connectButton >/dev/null
    wait_for "ask status | grep -qx Stopped" 30
    sleep 2

    # Connected.
    click=$(date +%s%3N)
    ask click connectButton >/dev/null
    wait_for "ask status | grep -qx Started" 60
    connect_ms=$(( $(date +%s%3N) - click ))
    sleep 2
    cpu_connected=$(cpu_share $client 10)

    # Out of sight.
    ask hide >/dev/null; sleep 1
    cpu_hidden=$(cpu_share $client 10)
    ask show >/dev/null; ask minimize >/dev/null; sleep 1
    cpu_minimized=$(cpu_share $client 10)
    ask show >/dev/null
    ask click connectButton >/dev/null
    wait_for "ask status | grep -qx Stopped" 30
    kill $client
    wait $client 2>/dev/null

    local bare_frame client_home bare_rss client_rss bare_cpu cpu_idle
    bare_frame=$(col 1); client_home=$(col 2)
    bare_rss=$(col 3); client_rss=$(col 4); bare_cpu=$(col 5); cpu_idle=$(col 6)
    echo "-- scene graph renderer: $QT_QUICK_BACKEND (start-up figures: median of $RUNS starts each)"
    echo "   each start: bare frame, client frame (ms), bare and client memory (KiB), bare and client CPU (%)"
    sed 's/^/   /' "$WORK/samples"
    row "" "bare window" "Quillnet" "ratio"
    # The client's first frame has the home page in it, as the bare window's has its content.
    row "start to first home-page frame (ms)" "$bare_frame" "$client_home" "$(ratio "$client_home" "$bare_frame")"
    row "memory after 5 s (VmRSS, MiB)" "$((${bare_rss%.*} / 1024))" "$((${client_rss%.*} / 1024))" "$(ratio "$client_rss" "$bare_rss")"
    row "CPU, visible, disconnected (% of a core)" "$bare_cpu" "$cpu_idle" "$(ratio "$cpu_idle" "$bare_cpu")"
    row "CPU, node page, region chosen, still (% of a core)" "-" "$cpu_nodes"
    row "CPU, visible, connected (% of a core)" "-" "$cpu_connected" "$(ratio "$cpu_connected" "$bare_cpu")"
    row "CPU, hidden (% of a core)" "-" "$cpu_hidden"
    row "CPU, minimised (% of a core)" "-" "$cpu_minimized"
    row "connect click to Started (ms)" "-" "$connect_ms"
    paired_starts
}

RUNS=${BENCH_RUNS:-5}
PAIRS=${BENCH_PAIRS:-11}
for backend in ${BENCH_RENDERERS:-software rhi}; do
    QT_QUICK_BACKEND=$backend measure
done
