#!/usr/bin/env bash
# The built program in a virtual X display, used as a person would use it:
#   1. first start: the splash shows; ticking "Hide this at next startup"
#      stores the choice;
#   2. the main window is 536 x 588 pixels (8040 x 8820 twips at 96 dpi);
#   3. "Start Filtering" with no files says "No files added.";
#   4. two files are added through the real file dialog by typing their
#      paths, then a typed name of no existing file; a text is typed,
#      "Start Filtering" says "Done.";
#   5. "Remove Results Containing X" narrows the results, and "Save Results
#      As New Text File" writes them, each line ended by CR LF;
#   6. closing the window ends the process at once;
#   7. the second start shows no splash.
# Message texts are read from the program's dialog transcript
# (NORVALE_DIALOG_TRANSCRIPT), as X offers no way to read a label's text.
#
# Usage: bash tests/e2e_window.sh build/bin/norvale
# With NORVALE_SCREENSHOT=path, the main window with its results is saved
# there as a picture.
set -euo pipefail

program=$(readlink -f "${1:?usage: e2e_window.sh path-to-norvale}")

here=$(dirname "$(readlink -f "$0")")
# shellcheck source=tests/support/e2e_common.sh
source "$here/support/e2e_common.sh"
run_in_own_display "$0" "$program"

# A real X client, whatever the test runner asked of the unit tests
# (QT_QPA_PLATFORM=offscreen), at one device pixel per pixel.
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI

work=$(mktemp -d -t norvale-e2e.XXXXXX) # inside TMPDIR
pid=""
cleanup() {
    stop_program
    rm -rf "$work"
}
trap cleanup EXIT

fail() { fail_with_transcript "$@"; }

export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/data"
chmod 700 "$XDG_RUNTIME_DIR"
export NORVALE_DIALOG_TRANSCRIPT="$work/transcript"
: > "$NORVALE_DIALOG_TRANSCRIPT"
printf 'apple pie\nbanana\napple tart\n' > "$work/data/alpha.txt"
printf 'cherry\napple juice\n' > "$work/data/beta.txt"

step "first start: the splash"
"$program" & pid=$!
wait_until 15 find_window Norvale not "$MAIN_SIZE" || fail "the splash did not show"
splash=$found
echo "splash $(size_of "$splash")"
# The tick box stands in the strip at the bottom: H - 395 twips, 375 high.
click_at "$splash" 20 $(( $(size_of "$splash" | cut -dx -f2) - 14 ))
wait_until 5 grep -q '^ShowAgain=1$' "$XDG_CONFIG_HOME/Kestrum/Norvale.conf" 2>/dev/null \
    || fail "ticking the box did not store ShowAgain=1"

step "the main window"
wait_until 15 find_window Norvale is "$MAIN_SIZE" || fail "no 536x588 window titled Norvale"
main=$found
gone "$splash" || fail "the splash is still shown with the main window"
find_controls

step "Start Filtering with no files"
click_at "$main" "${START[@]}"
wait_until 10 transcript_has "No files added." || fail "no \"No files added.\" message"
answer_box "$main"

step "adding two files through the file dialog"
open_title="Add File(s) - Hold Ctrl to select multiple files"
click_at "$main" "${ADD_FILES[@]}"
answer_dialog "$open_title" "\"$work/data/alpha.txt\" \"$work/data/beta.txt\""

step "a single typed name that names no file is taken as it is"
click_at "$main" "${ADD_FILES[@]}"
answer_dialog "$open_title" "$work/data/typed only.txt"

step "filtering"
click_at "$main" "${TEXT1[@]}"
xdotool type --delay 15 "apple"
before=$(message_count)
click_at "$main" "${START[@]}"
wait_until 20 transcript_has "Done." || fail "the run did not say \"Done.\""
[ "$(message_count)" -eq $((before + 1)) ] || fail "the run showed other messages"
answer_box "$main"

if [ -n "${NORVALE_SCREENSHOT:-}" ]; then
    xdotool mousemove --window "$main" 300 20
    import -window root -crop "$MAIN_SIZE+$(position_of "$main")" +repage "$NORVALE_SCREENSHOT"
    echo "screenshot: $NORVALE_SCREENSHOT"
fi

step "narrowing the results"
click_at "$main" "${REMOVE_CONTAINING[@]}"
wait_until 15 find_window Norvale not "$MAIN_SIZE" || fail "the removal prompt did not show"
prompt=$found
xdotool windowfocus --sync "$prompt"
xdotool type --delay 15 "TART"
xdotool key --clearmodifiers Return
wait_until 10 gone "$prompt" || fail "the removal prompt did not close"

step "saving the results"
save_results "$main" "$work/saved results"
od -c "$work/saved results" | head
[ "$(cat "$work/saved results")" = "$(printf 'apple pie\r\napple juice\r')" ] \
    || fail "the saved file does not hold the narrowed results with CR LF line ends"

step "closing ends the process at once"
close_window "$main"
wait_until 5 process_ended || fail "the process did not end when its window was closed"
wait "$pid" || fail "the process ended with status $?"
pid=""

step "second start: no splash"
"$program" & pid=$!
wait_until 15 has_window Norvale || fail "no window at the second start"
first=$(windows_titled Norvale | head -n1)
[ "$(size_of "$first")" = "$MAIN_SIZE" ] || fail "the second start showed $(size_of "$first"), not the main window"
close_window "$first"
wait_until 5 process_ended || fail "the process did not end at the second close"
pid=""

grep -qxF "No files added." "$NORVALE_DIALOG_TRANSCRIPT"
echo "PASS"
