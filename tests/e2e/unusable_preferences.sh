#!/usr/bin/env bash
# The whole program over a preference file it cannot use (a member of a type the store never
# writes, as a hand edit or a damaged disk leaves it): the file is kept aside, the client comes
# up with a fresh store instead of hanging without a window, and its log says why. Usage:
# unusable_preferences.sh BIN_DIR
set -uo pipefail

source "$(dirname "$0")/lib/client.sh"
start_stand_ins
mkdir -p "$DATA"
printf '{"userConsentAccepted": 1, "current_config-2-v": {"file": 5}}' >"$DATA/preferences.json"
launch_client # a fresh store asks for consent again

kept="$(ls "$DATA"/preferences.json.broken-* 2>/dev/null | head -n1)"
[ -n "$kept" ] || fail "the unusable file was not kept aside"
grep -q '"file": 5' "$kept" || fail "the kept file is not the old one"
grep -rqs "current_config-2-v of a type the store does not write" "$DATA/logs" "$WORK/client.log" ||
    fail "the log does not say why the file was set aside"

echo PASS
