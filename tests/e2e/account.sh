#!/usr/bin/env bash
# The whole program on a virtual display, as a person uses the account screens: bind the
# device account to an e-mail address from the account menu, sign out, sign in again with the
# address and password. Usage: account.sh BIN_DIR
set -uo pipefail

source "$(dirname "$0")/lib/client.sh"
start_client

EMAIL="reader@example.com"
settle() { sleep 1.8; } # page entrances take 1.5 s

ask click mineButton >/dev/null
wait_for "ask text headerButtonLabel | grep -qx 登录" 20 || fail "the account menu did not show the sign-in button"
settle
ask click mineEntry_bind >/dev/null
wait_for "ask visible bindSubmit | grep -q true" 20 || fail "the binding page did not open"
settle
ask type bindEmail "$EMAIL" >/dev/null
ask click bindSendCode >/dev/null
wait_for "curl -sf '$ORIGIN/__test/mail_code?email=$EMAIL' | grep -q code" 20 || fail "no code was mailed"
CODE="$(curl -sf "$ORIGIN/__test/mail_code?email=$EMAIL" | sed -n 's/.*"code": *"\([0-9]*\)".*/\1/p')"
ask type bindCode "$CODE" >/dev/null
ask type bindPassword "s3cret" >/dev/null
ask type bindConfirmation "s3cret" >/dev/null
ask click bindSubmit >/dev/null
wait_for "ask visible bindSubmit | grep -q missing" 20 || fail "the binding page did not close"
wait_for "ask text headerButtonLabel | grep -qx 退出" 20 || fail "the card did not turn to an e-mail session"
ask visible deleteAccountEntry | grep -q true || fail "the deletion entry is missing for an e-mail session"

ask click headerButton >/dev/null
wait_for "ask visible exitLoginPromptConfirm | grep -q true" 10 || fail "no sign-out question"
sleep 0.5
ask click exitLoginPromptConfirm >/dev/null
wait_for "ask text headerButtonLabel | grep -qx 登录" 20 || fail "the card did not return to 登录 after signing out"
# The answered question keeps taking presses until its exit has played and a double click's
# second press would have come; a press before that is meant to land nowhere.
wait_for "ask visible exitLoginPromptConfirm | grep -q missing" 10 || fail "the sign-out question did not go"
wait_for "ask visible headerButtonLabel | grep -q true" 10 || fail "the sign-in button stayed busy"
curl -sf "$ORIGIN/__test/requests" | grep -q '/v1/auth/logout/' || fail "no logout request"

ask click headerButton >/dev/null
wait_for "ask visible loginMainButton | grep -q true" 20 || fail "the sign-in page did not open"
settle
ask type loginEmail "$EMAIL" >/dev/null
ask type loginPassword "s3cret" >/dev/null
ask click agreementCheck >/dev/null
ask click loginMainButton >/dev/null
wait_for "ask visible loginMainButton | grep -q missing" 20 || fail "the sign-in page did not close"
wait_for "ask text headerButtonLabel | grep -qx 退出" 20 || fail "signing in with the e-mail did not show 退出"
ask grab "$ARTIFACTS/account_signed_in.png" >/dev/null

echo "PASS (screenshot: $ARTIFACTS/account_signed_in.png)"
