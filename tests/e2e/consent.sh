#!/usr/bin/env bash
# The first-run consent across starts of the whole program: declining ends it with exit code
# -1 (255) and asks again next time; accepting stores 1 and it is not asked again; a stored 2
# asks again. Usage: consent.sh BIN_DIR
set -uo pipefail

source "$(dirname "$0")/lib/client.sh"
start_stand_ins
export QUILLNET_AUTOMATION="$SOCK"
PREFS="$DATA/preferences.json"

client_pid=
launch() {
    (cd "$WORK" && exec "$BIN/quillnet") >>"$WORK/client.log" 2>&1 &
    client_pid=$!
    pids+=($client_pid)
    wait_for "ask status" 60 || fail "the client did not come up"
}
consent_shows() {
    wait_for "ask visible consentAccept | grep -q true" 30 && sleep 0.5
}
stop_client() {
    kill "$client_pid" 2>/dev/null
    wait "$client_pid" 2>/dev/null
    wait_for "! [ -S '$SOCK' ] || ! ask status" 10
}

launch
consent_shows || fail "a first start did not ask for consent"
ask click consentDecline >/dev/null
wait "$client_pid"
code=$?
[ "$code" -eq 255 ] || fail "declining ended with $code, not -1"

launch
consent_shows || fail "a start after declining did not ask again"
ask click consentAccept >/dev/null
wait_for "grep -q '\"userConsentAccepted\": *1' '$PREFS'" 10 || fail "accepting did not store 1"
stop_client

launch
wait_for "ask visible connectButton | grep -q true" 60 || fail "the home page did not show"
sleep 2
ask visible consentAccept | grep -q missing || fail "the consent was asked again after accepting"
stop_client

sed -i 's/"userConsentAccepted": *1/"userConsentAccepted": 2/' "$PREFS"
launch
consent_shows || fail "a stored 2 did not ask again"

echo "PASS"
