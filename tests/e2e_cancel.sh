#!/usr/bin/env bash
# The built program under a real window manager (openbox): a long run over
# 16 logs of 256 MiB each (4 GiB), stopped with Escape in its progress
# window. The run says "Stopped." with what it kept, within a moment, and
# the result list holds those lines. Prints the time from the key to the
# message.
#
# Usage: bash tests/e2e_cancel.sh build/bin/norvale
# With NORVALE_SCREENSHOT=path, the screen with the progress window is saved there.
set -euo pipefail

program=$(readlink -f "${1:?usage: e2e_cancel.sh path-to-norvale}")

here=$(dirname "$(readlink -f "$0")")
# shellcheck source=tests/support/e2e_common.sh
source "$here/support/e2e_common.sh"
command -v openbox >/dev/null || { echo "FAIL: openbox is missing (make test installs it)" >&2; exit 1; }
run_in_own_display "$0" "$program"

begin_window_session cancel

export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/Kestrum" "$XDG_RUNTIME_DIR" "$work/logs"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[General]\nShowAgain=1\n' > "$XDG_CONFIG_HOME/Kestrum/Norvale.conf" # no splash
export NORVALE_DIALOG_TRANSCRIPT="$work/transcript"
: > "$NORVALE_DIALOG_TRANSCRIPT"
# Hard links: one file's pages in the cache, a run of several seconds.
yes "2026-12-09 10:00:01 INFO request served in 12 ms from the cache of node 7" | head -c 256M > "$work/logs/a.log" || true # yes ends on SIGPIPE
for n in $(seq -w 2 16); do ln "$work/logs/a.log" "$work/logs/p$n.log"; done

start_window_manager
"$program" & pid=$!
wait_until 15 find_window Norvale is "$MAIN_SIZE" || fail "no 536x588 window titled Norvale"
main=$found
find_controls

step "16 logs in the source list"
walk_folder "log" "$work/logs" 16

step "a run keeping every line, stopped with Escape"
click_at "$main" "${START[@]}"
wait_until 20 find_window Norvale not "$MAIN_SIZE" || fail "no progress window"
progress=$found
xdotool windowfocus --sync "$progress" 2>/dev/null || true
[ -z "${NORVALE_SCREENSHOT:-}" ] || import -window root "$NORVALE_SCREENSHOT"
pressed=$(date +%s%N)
xdotool key --clearmodifiers Escape
# shellcheck disable=SC2317 # called through wait_until
stopped() { grep -q '^Stopped\. ' "$NORVALE_DIALOG_TRANSCRIPT"; }
wait_until 20 stopped || fail "the run did not say \"Stopped.\": $(cat "$NORVALE_DIALOG_TRANSCRIPT")"
told=$(date +%s%N)
message=$(grep '^Stopped\. ' "$NORVALE_DIALOG_TRANSCRIPT")
echo "$message ($(((told - pressed) / 1000000)) ms from the key to the message)"
grep -q 'Done\.' "$NORVALE_DIALOG_TRANSCRIPT" && fail "the stopped run also said \"Done.\""
[[ "$message" =~ ^Stopped\.\ ([0-9,]+)\ lines\ kept\ from\ ([0-9]+)\ of\ 16\ files ]] \
    || fail "the message does not say what was kept: $message"
kept=${BASH_REMATCH[1]//,/}
[ "${BASH_REMATCH[2]}" -lt 16 ] || fail "the run read every file before it stopped: $message"
[ "$kept" -gt 0 ] || fail "no line was kept before the stop: $message"
answer_box "$main"
echo "PASS"
