#!/usr/bin/env bash
# Drops on the source list from another program, as from a file manager,
# in a virtual X display:
#   1. one drag of a file and a folder as text/uri-list (a real XDND drag
#      from a GTK window, tests/e2e_dragsource.py, moved with the mouse)
#      adds the file, then every file of the folder's tree but those whose
#      name begins with "~": the folder's own files before its subfolder's;
#   2. a drag that offers only text/plain, its text being file addresses,
#      is refused where the list is, and adds nothing;
#   3. what the list then holds is seen through the program's own work:
#      filtering for a word that each file holds once and saving the results
#      gives the lines of exactly the dropped files, in the list's order.
# Message texts are read from the program's dialog transcript
# (NORVALE_DIALOG_TRANSCRIPT).
#
# Needs python3-gi and gir1.2-gtk-3.0 for the drag source.
# Usage: bash tests/e2e_drop.sh build/bin/norvale
set -euo pipefail

program=$(readlink -f "${1:?usage: e2e_drop.sh path-to-norvale}")
here=$(dirname "$(readlink -f "$0")")
dragsource="$here/e2e_dragsource.py"
# The system's own Python, the one that Debian's GTK bindings are built for.
python=/usr/bin/python3

if ! "$python" -c 'import gi; gi.require_version("Gtk", "3.0"); gi.require_version("Gdk", "3.0")' 2>/dev/null; then
    echo "FAIL: the drag source needs GTK 3 for Python: apt-get install python3-gi gir1.2-gtk-3.0" >&2
    exit 1
fi

# shellcheck source=tests/support/e2e_common.sh
source "$here/support/e2e_common.sh"
run_in_own_display "$0" "$program"

export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
# GTK on its own, whatever the desktop that started the test uses.
unset GTK_MODULES GTK_THEME GDK_BACKEND GDK_SCALE GDK_DPI_SCALE
export GDK_BACKEND=x11 NO_AT_BRIDGE=1

work=$(mktemp -d -t norvale-e2e.XXXXXX) # inside TMPDIR
pid=""
source_pid=""
cleanup() {
    xdotool mouseup 1 2>/dev/null || true
    for p in "$source_pid" "$pid"; do
        if [ -n "$p" ] && kill -0 "$p" 2>/dev/null; then
            kill -9 "$p" 2>/dev/null || true
            wait "$p" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$work/transcript" ]; then
        echo "Messages shown:" >&2
        cat "$work/transcript" >&2
    fi
    for log in "$work"/drag-*.log; do
        [ -e "$log" ] || continue
        echo "Drag source events ($(basename "$log")):" >&2
        grep -v '^sent ' "$log" >&2 || true
        grep -c '^sent ' "$log" | sed 's/^/data requests: /' >&2 || true
        [ -s "$log.err" ] && cat "$log.err" >&2
    done
    exit 1
}

export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/Kestrum" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The splash has been asked not to show again: the main window comes at once.
printf '[General]\nShowAgain=1\n' > "$XDG_CONFIG_HOME/Kestrum/Norvale.conf"
export NORVALE_DIALOG_TRANSCRIPT="$work/transcript"
: > "$NORVALE_DIALOG_TRANSCRIPT"

# Every file holds "needle" once, on a line of its own name. The names have
# a space (escaped in the addresses) and a letter outside ASCII; z.txt comes
# before the subfolder's file although "sub" sorts before it.
data="$work/data"
tree="$data/drop folder"
mkdir -p "$tree/sub"
printf 'first needle\nno match here\n' > "$data/one file.txt"
printf 'a needle\n' > "$tree/a.txt"
printf 'z needle\nhay\n' > "$tree/z.txt"
printf 'skip needle\n' > "$tree/~skip.txt"
printf 'hay\nb needle\n' > "$tree/sub/b ü.txt"
printf 'text needle\n' > "$data/as text.txt"

log_has() { grep -qxF -- "$2" "$1" 2>/dev/null; }
log_has_line() { grep -q -- "$2" "$1" 2>/dev/null; }

# Drags from a new drag source (started with the remaining arguments: its
# options and the paths) onto the middle of the source list, and lets go
# there once the program has answered with `answer`: the action it takes,
# 2 for copy, 0 for a refusal. A refusal is only seen as a change from an
# acceptance, so a drag meant to be refused is first taken by the source
# itself (--accept-here). `outcome` is the drag source's closing line.
drag_onto_list() {
    local name=$1 answer=$2 outcome=$3
    shift 3
    local accept_here=0 arg
    for arg in "$@"; do [ "$arg" != --accept-here ] || accept_here=1; done
    local log="$work/drag-$name.log" source X Y WIDTH HEIGHT
    "$python" "$dragsource" --at "$SOURCE_AT" "$@" > "$log" 2> "$log.err" & source_pid=$!
    wait_until 20 log_has_line "$log" '^window ' || fail "the drag source did not show"
    source=$(sed -n 's/^window //p' "$log")
    wait_until 10 has_window "Norvale test drag source" || fail "the drag source is not visible"
    geometry_of "$source"
    local sx=$((X + WIDTH / 2)) sy=$((Y + HEIGHT / 2))

    # Press on the source and move a little on it, past the toolkit's
    # threshold, until the drag has begun.
    xdotool mousemove "$sx" "$sy"
    xdotool mousedown 1
    local i=0
    started() { log_has "$log" begin; }
    while ! started; do
        i=$((i + 1))
        [ "$i" -le 100 ] || fail "$name: pressing and moving on the drag source began no drag"
        xdotool mousemove "$((sx - 2 * (i % 20)))" "$((sy + i % 3))"
        sleep 0.1
    done
    if [ "$accept_here" = 1 ]; then
        i=0
        until log_has "$log" "target 2 $source"; do
            i=$((i + 1))
            [ "$i" -le 100 ] || fail "$name: the drag source did not take the drag itself"
            xdotool mousemove "$((sx - 2 * (i % 20)))" "$((sy - i % 3))"
            sleep 0.1
        done
    fi

    # Straight into the list, then small moves there (each one an XDND
    # position to answer) until the program's answer has come back.
    local tx=$((MAIN_X + SOURCE_LIST[0])) ty=$((MAIN_Y + SOURCE_LIST[1]))
    xdotool mousemove "$tx" "$ty"
    i=0
    until log_has "$log" "target $answer $main"; do
        i=$((i + 1))
        [ "$i" -le 150 ] || fail "$name: the program did not answer $answer over the list"
        xdotool mousemove "$((tx + i % 5 - 2))" "$((ty + i % 3 - 1))"
        sleep 0.1
    done
    xdotool mouseup 1
    wait_until 20 log_has_line "$log" '^result ' || fail "$name: the drag did not end"
    local closing
    closing=$(grep '^result ' "$log")
    [ "$closing" = "$outcome" ] || fail "$name: the drag ended with \"$closing\", not \"$outcome\""
    wait_until 10 process_ended "$source_pid" || fail "$name: the drag source did not end"
    wait "$source_pid" || fail "$name: the drag source ended with status $?"
    source_pid=""
}

step "the main window"
"$program" & pid=$!
wait_until 20 find_window Norvale is "$MAIN_SIZE" || fail "no 536x588 window titled Norvale"
main=$found
find_controls
geometry_of "$main"
MAIN_X=$X MAIN_Y=$Y
# The drag source stands beside the main window.
SOURCE_AT="$((MAIN_X + 536 + 20)),$((MAIN_Y + 20))"
[ $((MAIN_X + 536 + 20 + 200)) -le 1024 ] || SOURCE_AT="0,$((MAIN_Y + 20))"
echo "main window at $MAIN_X,$MAIN_Y; drag source at $SOURCE_AT"

step "a file and a folder dropped as text/uri-list"
drag_onto_list files 2 "result dropped" "$data/one file.txt" "$tree"
log_has "$work/drag-files.log" "sent text/uri-list" || fail "the program never asked for the dropped addresses"
[ ! -s "$NORVALE_DIALOG_TRANSCRIPT" ] || fail "the drop showed a message"

step "plain text naming a file is refused"
drag_onto_list text 0 "result refused 1" --text --accept-here "$data/as text.txt"
! log_has "$work/drag-text.log" "sent text/plain" || fail "the program read the text of a drag it refused"

step "filtering what the list holds"
click_at "$main" "${TEXT1[@]}"
xdotool type --delay 15 "needle"
before=$(message_count)
click_at "$main" "${START[@]}"
wait_until 30 transcript_has "Done." || fail "the run did not say \"Done.\""
[ "$(message_count)" -eq $((before + 1)) ] || fail "the run showed other messages"
answer_box "$main"

step "saving the results"
save_results "$main" "$work/saved results"
expected=$(printf 'first needle\r\na needle\r\nz needle\r\nb needle\r')
if [ "$(cat "$work/saved results")" != "$expected" ]; then
    echo "saved:" >&2
    od -c "$work/saved results" | head -n 20 >&2
    fail "the saved results are not the lines of one file.txt, a.txt, z.txt and sub/b ü.txt in that order"
fi

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "PASS"
