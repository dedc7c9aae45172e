#!/usr/bin/env bash
# The whole program on a virtual display: from the home page the node page opens, choosing
# Japan connects through the stand-in core, the home page shows the choice; opened again while
# connected, the page shows the core's delay figures and moves to the fastest region (Hong
# Kong in the sample configuration); automatic selection is chosen last and the home page
# shows it. Usage: change_node.sh BIN_DIR
set -uo pipefail

source "$(dirname "$0")/lib/client.sh"
start_client

open_node_page() {
    ask click proxyNodeView >/dev/null || fail "cannot click the node button"
    wait_for "ask visible changeProxyPage | grep -q true" 15 || fail "the node page did not open"
    wait_for "ask visible premiumNodeItem_JP | grep -q true" 30 || fail "the node list did not load"
    # The page has slid in once the home page underneath is hidden.
    wait_for "ask visible proxyNodeView | grep -q false" 15 || fail "the node page did not settle"
}

back_home() {
    ask click headerBack >/dev/null || fail "cannot click back"
    wait_for "ask visible changeProxyPage | grep -q missing" 15 || fail "the node page did not close"
    wait_for "ask visible proxyNodeView | grep -q true" 15 || fail "the home page did not come back"
}

[ "$(ask text nodeCaption)" = "自动连接" ] || fail "the home page does not start on automatic selection"

open_node_page
ask click premiumNodeItem_JP >/dev/null || fail "cannot choose Japan"
wait_for "ask status | grep -qx Started" 60 || fail "choosing a region did not connect"
wait_for "grep -q 'selected JP-auto' '$DATA/startup_debug.log'" 30 || fail "the core was not told to select JP-auto"
wait_for "ask text nodeBadge_JP | grep -qx CONNECTED" 15 || fail "Japan is not marked as connected"
back_home
wait_for "ask text nodeCaption | grep -qx 日本" 10 || fail "the home page does not show the choice"

# Opened while connected: fresh figures from the core (a tenth of its milliseconds), then the
# fastest region takes over.
open_node_page
wait_for "ask text nodeLatency_HK | grep -qx '3 ms'" 30 || fail "no delay figure from the core"
[ "$(ask text nodeLatency_JP)" = "4 ms" ] || fail "Japan shows $(ask text nodeLatency_JP)"
wait_for "ask text nodeBadge_HK | grep -qx CONNECTED" 60 || fail "the page did not move to the fastest region"
wait_for "grep -q 'selected HK-auto' '$DATA/startup_debug.log'" 30 || fail "the core was not told to select HK-auto"
ask grab "$ARTIFACTS/change_node.png" >/dev/null || fail "cannot save the screenshot"

ask click autoConnectItem >/dev/null || fail "cannot choose automatic selection"
wait_for "ask text autoSubtitle | grep -qx 已优化至最佳节点" 60 || fail "automatic selection was not taken"
wait_for "grep -q 'selected ALL-auto' '$DATA/startup_debug.log'" 30 || fail "the core was not told to select ALL-auto"
back_home
wait_for "ask text nodeCaption | grep -qx 自动连接" 10 || fail "the home page does not show automatic selection"
[ "$(ask status)" = "Started" ] || fail "the connection did not stay up"

echo "PASS (screenshot: $ARTIFACTS/change_node.png)"
