#!/usr/bin/env bash
# Takes the README's screenshots of the real window, under a virtual display
# (1024 x 768, 96 dpi) with a window manager (openbox):
#   main-window.png  after a folder walk over the sample files and a run
#                    keeping the lines that contain "error"
#   splash.png       the splash window at start-up
#   progress.png     the progress window of a long run (twelve 1 GiB logs)
# The files live under /home/sam for the pictures: in a mount namespace of
# the script's own, an empty folder stands over /home, so the lists show
# tidy paths and nothing of the machine's own /home is seen or touched.
#
# usage: tools/screenshots.sh build/bin/norvale [output folder, default docs/screenshots]
set -euo pipefail

program=$(readlink -f "${1:?usage: screenshots.sh path-to-norvale [output folder]}")
# The output folder travels through the environment: the display's
# wrapper starts this script again with the program's path only.
export NORVALE_SHOTS_OUT=${NORVALE_SHOTS_OUT:-$(mkdir -p "${2:-docs/screenshots}" && readlink -f "${2:-docs/screenshots}")}
out=$NORVALE_SHOTS_OUT
here=$(dirname "$(readlink -f "$0")")
# shellcheck source=tests/support/e2e_common.sh
source "$here/../tests/support/e2e_common.sh"

if [ -z "${NORVALE_SHOTS_NS:-}" ]; then
    unshare --user --map-root-user --mount true 2>/dev/null \
        || { echo "screenshots.sh needs user and mount namespaces (unshare)" >&2; exit 1; }
    NORVALE_SHOTS_NS=1 exec unshare --user --map-root-user --mount bash "$0" "$program"
fi
run_in_own_display "$0" "$program"

begin_window_session shots

mkdir -p "$work/home"
mount --bind "$work/home" /home
samples=/home/sam/Documents/Samples
mkdir -p "$samples" /home/sam/Logs
cp "$(dirname "$program")"/Samples/* "$samples/"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME=/home/sam
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export NORVALE_DIALOG_TRANSCRIPT="$work/transcript"
: > "$NORVALE_DIALOG_TRANSCRIPT"

start_window_manager

# The window with its frame, as the screen shows it.
shoot() {
    frame_of "$1" || true # the splash has no frame
    import -window root -crop "${FW}x$FH+$FX+$FY" +repage -strip "$out/$2"
    echo "$out/$2"
}
step "the splash"
"$program" & pid=$!
wait_until 15 find_window Norvale not "$MAIN_SIZE" || fail "the splash did not show"
sleep 0.5
shoot "$found" splash.png

step "a folder walk over the samples"
wait_until 15 find_window Norvale is "$MAIN_SIZE" || fail "no main window"
main=$found
find_controls
sleep 2.5 # centred again once its frame is known
walk_folder "*" "$samples" "$(find "$samples" -type f | wc -l)"

step "a run keeping \"error\""
click_at "$main" "${TEXT1[@]}"
xdotool type --delay 15 "error"
click_at "$main" "${START[@]}"
wait_until 20 transcript_has "Done." || fail "the run did not say \"Done.\""
answer_box "$main"
xdotool mousemove --window "$main" 268 500
sleep 0.3
shoot "$main" main-window.png

step "the progress window of a long run"
logs=/home/sam/Logs
yes "$(cat "$samples/app.log")" | head -c 1G > "$logs/server-2026-01.log" || true
# Hard links: one file's pages in the cache, and a run long enough (a few
# seconds) to photograph its progress window.
for month in 02 03 04 05 06 07 08 09 10 11 12; do ln "$logs/server-2026-01.log" "$logs/server-2026-$month.log"; done
click_at "$main" "${CLEAR_SOURCES[@]}"
walk_folder "log" "$logs" 12
: > "$NORVALE_DIALOG_TRANSCRIPT"
click_at "$main" "${START[@]}"
progress_shows() {
    local id
    for id in $(windows_titled Norvale); do
        [ "$id" != "$main" ] && [ "$(size_of "$id" | cut -dx -f1)" -gt 200 ] && return 0
    done
    return 1
}
wait_until 30 progress_shows || fail "no progress window"
sleep 0.5 # the window painted
transcript_has "Done." && fail "the run ended before the picture was taken"
shoot "$main" progress.png
wait_until 180 transcript_has "Done." || fail "the long run did not say \"Done.\""
answer_box "$main"
echo "done"
