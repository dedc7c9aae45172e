#!/usr/bin/env bash
# The whole program asked to end by the system while connected (SIGTERM: logout, kill, a task
# manager; SIGINT: Ctrl+C in a terminal): it quits as from the tray, so the core ends with it
# and the desktop's proxy setting (GNOME's, kept in a file of the work folder) is put back.
# Usage: quit_by_signal.sh BIN_DIR
set -uo pipefail

source "$(dirname "$0")/lib/client.sh"

proxy() { echo "$(gsettings get org.gnome.system.proxy mode) $(gsettings get org.gnome.system.proxy.http host):$(gsettings get org.gnome.system.proxy.http port)"; }
alive() { ps -o stat= -p "$1" 2>/dev/null | grep -qv '^Z'; }

connect() {
    ask click connectButton >/dev/null || fail "cannot click the connect button"
    wait_for "ask status | grep -qx Started" 60 || fail "the connection did not reach Started"
    wait_for '[ "$(proxy)" = "'"'manual' '127.0.0.1':17890"'" ]' 10 || fail "the core did not set the desktop proxy: $(proxy)"
    [ -n "$(our_cores)" ] || fail "no core runs"
}

start_client
for signal in TERM INT; do
    if [ "$signal" = INT ]; then
        # The same data folder again: consent was given, the client signs itself in.
        (cd "$WORK" && exec "$BIN/quillnet") >"$WORK/client.log" 2>&1 &
        CLIENT=$!
        pids+=($CLIENT)
        wait_for "ask visible connectButton | grep -q true" 60 || fail "the client did not come up again"
    fi
    connect
    kill -"$signal" "$CLIENT"
    wait_for "! alive $CLIENT" 20 || fail "SIG$signal: the client did not quit"
    wait_for '[ -z "$(our_cores)" ]' 5 || fail "SIG$signal: the core outlived the client: $(our_cores)"
    [ "$(gsettings get org.gnome.system.proxy mode)" = "'none'" ] || fail "SIG$signal: the desktop proxy was left on: $(proxy)"
    grep -q "SIG$signal: quitting" "$WORK/client.log" || fail "SIG$signal: the developer log does not say why it quit"
done

echo PASS
