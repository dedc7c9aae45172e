#!/usr/bin/env bash
# The whole program and the desktop's proxy setting (GNOME's, kept in a file of the work folder):
# a user's own proxy is left alone at start-up; connected, the core points the setting at itself;
# a core killed while connected leaves it pointing at nothing, and the client puts it back at
# once; a client started after a run that died with its core puts the stranded setting back
# before the home page can be used. Usage: desktop_proxy.sh BIN_DIR
set -uo pipefail

source "$(dirname "$0")/lib/client.sh"

proxy() {
    echo "$(gsettings get org.gnome.system.proxy mode) $(gsettings get org.gnome.system.proxy.http host):$(gsettings get org.gnome.system.proxy.http port)"
}
set_proxy() {
    gsettings set org.gnome.system.proxy.http host "$2"
    gsettings set org.gnome.system.proxy.http port "$3"
    gsettings set org.gnome.system.proxy mode "$1"
}
alive() { ps -o stat= -p "$1" 2>/dev/null | grep -qv '^Z'; }

start_stand_ins
[ "$GSETTINGS_BACKEND" = keyfile ] && [ "${XDG_CONFIG_HOME#"$WORK"}" != "$XDG_CONFIG_HOME" ] ||
    fail "the desktop settings are not the test's own"

# A user's own proxy is none of the client's business.
set_proxy manual 10.1.2.3 3128
launch_client
[ "$(proxy)" = "'manual' '10.1.2.3':3128" ] || fail "the user's own proxy was touched: $(proxy)"

# Connected: the core points the desktop at itself.
ask click connectButton >/dev/null || fail "cannot click the connect button"
wait_for "ask status | grep -qx Started" 60 || fail "the connection did not reach Started"
wait_for '[ "$(proxy)" = "'"'manual' '127.0.0.1':17890"'" ]' 10 || fail "the core did not set the desktop proxy: $(proxy)"

# The core killed: the setting is put back within a second and the home page says "Stopped".
core="$(our_cores)"
[ "$(echo "$core" | wc -w)" = 1 ] || fail "expected one core, found: $core"
kill -9 "$core"
killed_ms=$(date +%s%3N)
until [ "$(gsettings get org.gnome.system.proxy mode)" = "'none'" ]; do
    (( $(date +%s%3N) - killed_ms <= 1000 )) || fail "the desktop proxy still points at the dead core after a second: $(proxy)"
    sleep 0.05
done
echo "core killed to desktop proxy off: $(( $(date +%s%3N) - killed_ms )) ms"
wait_for "ask status | grep -qx Stopped" 2 || fail "the home page does not show Stopped: $(ask status)"
grep -q "desktop proxy (GNOME): switched off" "$WORK/client.log" || fail "the put-back is not in the developer log"

# A run that died together with its core: the next client puts the stranded setting back before
# a connection can start (its start-up gate opens).
kill -9 "$CLIENT"
wait_for "! alive $CLIENT" 15 || fail "the first client did not die"
set_proxy manual 127.0.0.1 17890
(cd "$WORK" && exec "$BIN/quillnet") >"$WORK/client2.log" 2>&1 &
CLIENT=$!
pids+=($CLIENT)
wait_for "ask ready | grep -qx true" 60 || fail "the second client did not finish starting"
[ "$(proxy | cut -d' ' -f1)" = "'none'" ] || fail "the stranded setting is still there once a connection could start: $(proxy)"
grep -q "switched off before a connection could start" "$WORK/client2.log" || fail "the developer log does not say so"

echo PASS
