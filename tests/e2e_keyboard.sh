#!/usr/bin/env bash
# The built program under a real window manager (openbox), used with the
# keyboard only and read through the screen readers' interface (AT-SPI):
#   1. the main window stands in the middle of the screen, frame included;
#   2. every control has an accessible name;
#   3. from start-up, Tab walks every control in the window's tab order and
#      comes round again (of the two option buttons only the chosen one
#      takes Tab; the arrow keys move between them, as in any dialog);
#   4. a whole job without the mouse: two files added through the file
#      dialog, a text typed, the run started, the results saved; both lists'
#      rows read as items.
#
# Usage: bash tests/e2e_keyboard.sh build/bin/norvale
# With NORVALE_SCREENSHOT=path, the screen after the run is saved there.
set -euo pipefail

program=$(readlink -f "${1:?usage: e2e_keyboard.sh path-to-norvale}")

here=$(dirname "$(readlink -f "$0")")
# shellcheck source=tests/support/e2e_common.sh
source "$here/support/e2e_common.sh"
command -v openbox >/dev/null || { echo "FAIL: openbox is missing (make test installs it)" >&2; exit 1; }
run_in_own_display "$0" "$program"

begin_window_session keys
focus_is() { [ "$(a11y focus)" = "$1" ]; }
key() { xdotool key --clearmodifiers "$@"; }
# Presses Tab (or the keys given after the control) and waits for the
# focus to reach the control `role|name`.
tab_to() {
    local control=$1
    shift
    key "${@:-Tab}"
    wait_until 3 focus_is "$control" || fail "Tab went to \"$(a11y focus)\", not \"$control\""
}

export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/Kestrum" "$XDG_RUNTIME_DIR" "$work/data"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[General]\nShowAgain=1\n' > "$XDG_CONFIG_HOME/Kestrum/Norvale.conf" # no splash
export NORVALE_DIALOG_TRANSCRIPT="$work/transcript"
: > "$NORVALE_DIALOG_TRANSCRIPT"
printf 'apple pie\nbanana\n' > "$work/data/alpha.txt"
printf 'cherry\napple juice\n' > "$work/data/beta.txt"

start_window_manager

"$program" & pid=$!
wait_until 15 find_window Norvale is "$MAIN_SIZE" || fail "no 536x588 window titled Norvale"
main=$found

step "centred, frame included"
centred() {
    frame_of "$main" || return 1
    where="frame at $FX,$FY, ${FW}x$FH"
    [ "$FX" -eq $(((1024 - FW) / 2)) ] && [ "$FY" -eq $(((768 - FH) / 2)) ]
}
where=""
wait_until 5 centred || fail "the window is not centred: $where on a 1024x768 screen"
echo "$where"

step "every control has an accessible name"
wait_until 10 focus_is "table|Text File(s)" || fail "the source list does not have the focus at start-up: $(a11y focus)"
nameless=$(a11y nameless)
[ -z "$nameless" ] || fail "controls without a name: $nameless"

step "Tab walks the tab order"
containing="Put lines containing this character or characters in results:"
not_containing="Put lines not containing this character or characters in results:"
for control in "push button|Add Text File(s)" "push button|Add All Text File(s) In Folder" \
    "push button|Start Filtering" "radio button|$containing" "text|$containing" "text|$not_containing" \
    "table|Result(s)" "push button|Save Results As New Text File" "push button|Clear List" \
    "check box|Match case" "check box|Regular expression" "push button|Clear List" "push button|Load Sample/Example Files" \
    "push button|Remove Results Containing X" "push button|Remove Results Not Containing X" \
    "table|Text File(s)"; do
    tab_to "$control"
done
tab_to "text|$not_containing" Shift+Tab Shift+Tab Shift+Tab Shift+Tab Shift+Tab Shift+Tab Shift+Tab Shift+Tab Shift+Tab Shift+Tab
tab_to "radio button|$containing" Shift+Tab Shift+Tab
key Down
wait_until 3 focus_is "radio button|$not_containing" || fail "Down did not reach the second option"
key Up
wait_until 3 focus_is "radio button|$containing" || fail "Up did not come back to the first option"

step "adding two files with the keyboard"
tab_to "push button|Start Filtering" Shift+Tab
tab_to "push button|Add All Text File(s) In Folder" Shift+Tab
tab_to "push button|Add Text File(s)" Shift+Tab
key space
answer_dialog "Add File(s) - Hold Ctrl to select multiple files" "\"$work/data/alpha.txt\" \"$work/data/beta.txt\""
wait_until 5 focus_is "push button|Add Text File(s)" || fail "the focus did not come back to the button"
[ "$(a11y rows "Text File(s)")" = "$(printf '%s\n%s' "$work/data/alpha.txt" "$work/data/beta.txt")" ] \
    || fail "the source list reads: $(a11y rows "Text File(s)")"

step "typing the text and running"
tab_to "push button|Add All Text File(s) In Folder"
tab_to "push button|Start Filtering"
tab_to "radio button|$containing"
tab_to "text|$containing"
xdotool type --delay 15 "apple"
tab_to "radio button|$containing" Shift+Tab
tab_to "push button|Start Filtering" Shift+Tab
key space
wait_until 20 transcript_has "Done." || fail "the run did not say \"Done.\""
answer_box "$main"
[ "$(a11y rows "Result(s)")" = "$(printf 'apple pie\napple juice')" ] \
    || fail "the result list reads: $(a11y rows "Result(s)")"
if [ -n "${NORVALE_SCREENSHOT:-}" ]; then
    import -window root "$NORVALE_SCREENSHOT"
    echo "screenshot: $NORVALE_SCREENSHOT"
fi

step "saving with the keyboard"
wait_until 5 focus_is "push button|Start Filtering" || fail "the focus did not come back to Start Filtering"
tab_to "radio button|$containing"
tab_to "text|$containing"
tab_to "text|$not_containing"
tab_to "table|Result(s)"
tab_to "push button|Save Results As New Text File"
save_results_by "$main" "$work/saved" key space
[ "$(cat "$work/saved")" = "$(printf 'apple pie\r\napple juice\r')" ] || fail "the saved file is wrong"

echo "PASS"
