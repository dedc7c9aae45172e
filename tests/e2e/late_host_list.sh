#!/usr/bin/env bash
# The whole program with a host-list server that answers only after 3 s, and then with an
# address where nothing listens: the client gives up on it within its windows, signs in against
# the default backend, and is still running and usable after the late answer came. Usage:
# late_host_list.sh BIN_DIR
set -uo pipefail

source "$(dirname "$0")/lib/client.sh"
start_stand_ins
curl -sf -X POST "$ORIGIN/__test/fault" \
    -d '{"path": "/host_bl.txt", "delay_ms": 3000, "body": "http://127.0.0.1:9/api"}' >/dev/null ||
    fail "cannot make the host list slow"
launch_client

sleep 4 # past the late answer
kill -0 "$CLIENT" 2>/dev/null || fail "the client is gone"
ask status | grep -qx Stopped || fail "the client does not answer"

echo PASS
