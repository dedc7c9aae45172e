#!/usr/bin/env bash
# The whole program with the core's inbound port held by another program (a plain listening
# socket): a click launches no core, the home page goes back to "Stopped" and the message names
# the port and the program; the developer log has its pid. Once the port is free, a click
# connects. Usage: port_taken.sh BIN_DIR
set -uo pipefail

source "$(dirname "$0")/lib/client.sh"
start_client

perl -MIO::Socket::INET -e '
    my $socket = IO::Socket::INET->new(LocalAddr => "127.0.0.1:17890", Listen => 1, ReuseAddr => 1) or die "listen: $!";
    print "listening\n"; STDOUT->flush; sleep 600' >"$WORK/holder.out" 2>&1 &
holder=$!
pids+=($holder)
wait_for "grep -q listening '$WORK/holder.out'" 10 || fail "the test's own listener did not start: $(cat "$WORK/holder.out")"

ask click connectButton >/dev/null || fail "cannot click the connect button"
message='端口 17890 已被其他程序占用（perl[^）]*），请关闭该程序后重试'
wait_for "ask text toastHost | grep -qE '$message'" 30 || fail "no message naming the port and the program: $(ask text toastHost)"
wait_for "ask status | grep -qx Stopped" 5 || fail "the status did not go back to Stopped: $(ask status)"
[ -z "$(our_cores)" ] || fail "a core was launched"
kill -0 "$holder" 2>/dev/null || fail "the program holding the port was ended"
grep -qE "Port 17890 is held by another program: perl[^,]*, pid $holder" "$WORK/client.log" ||
    fail "the developer log lacks the port, the program and its pid"

kill "$holder"
wait_for "port_free 17890" 5 || fail "the test's listener did not let go"
sleep 2.5 # the message's two seconds
ask click connectButton >/dev/null || fail "cannot click the connect button again"
wait_for "ask status | grep -qx Started" 60 || fail "with the port free the click did not connect"

echo PASS
