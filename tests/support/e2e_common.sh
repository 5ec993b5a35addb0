# shellcheck shell=bash
# What the end-to-end tests share: their own virtual display and
# accessibility bus, and routines that find, wait for and answer the
# program's windows and controls, pressing them with xdotool.
# Sourced by tests/e2e_*.sh and tools/screenshots.sh; expects `fail`.

# The main window's size in pixels (8040 x 8820 twips at 96 dpi).
MAIN_SIZE=536x588
# The controls of the main window that the tests press, found by their role
# and accessible name (find_controls): for each, an array of that name is
# set to the control's centre in pixels of the window's client area. Two
# buttons are called "Clear List": the one below each list is named with it.
MAIN_CONTROLS=(
    "ADD_FILES=push button|Add Text File(s)"
    "ADD_FOLDER=push button|Add All Text File(s) In Folder"
    "CLEAR_SOURCES=push button|Clear List|Text File(s)"
    "LOAD_SAMPLES=push button|Load Sample/Example Files"
    "TEXT1=text|Put lines containing this character or characters in results:"
    "START=push button|Start Filtering"
    "SAVE=push button|Save Results As New Text File"
    "REMOVE_CONTAINING=push button|Remove Results Containing X"
    "SOURCE_LIST=table|Text File(s)"
)
E2E_A11Y="$(dirname "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")")/e2e_a11y.py"
# The window as the accessibility bus shows it (tests/e2e_a11y.py).
a11y() { /usr/bin/python3 "$E2E_A11Y" "$@"; }

# Sets the arrays of MAIN_CONTROLS, once the running program's main window
# shows them on the accessibility bus.
find_controls() {
    local centres=""
    # shellcheck disable=SC2317 # called through wait_until
    located() { centres=$(a11y centres "${MAIN_CONTROLS[@]}" 2>/dev/null); }
    wait_until 10 located \
        || fail "the main window's controls are not on the accessibility bus: $(a11y centres "${MAIN_CONTROLS[@]}" 2>&1)"
    eval "$centres"
}

# Runs the calling script again inside a virtual display of its own, which
# must not reset when the program, its only client, ends between two
# starts (a client that connects during a reset is turned away). Its
# authority file and the test's files live in a folder of the build tree,
# out of reach of anything that tidies /tmp while the test runs. Returns
# only inside that display, with a session bus of its own that carries the
# accessibility bus, through which the tests find the controls.
run_in_own_display() {
    local script=$1 program=$2 own_tmp status=0 tool
    [ -z "${NORVALE_E2E_BUS:-}" ] || return 0
    [ -z "${NORVALE_E2E_DISPLAY:-}" ] || run_with_accessibility_bus "$script" "$program"
    for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (make test installs it)" >&2; exit 1; }
    done
    own_tmp=$(readlink -f "$(mktemp -d "$(dirname "$program")/../$(basename "$script" .sh).XXXXXX" 2>/dev/null || mktemp -d)")
    TMPDIR=$own_tmp NORVALE_E2E_DISPLAY=1 \
        xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96 -noreset" dbus-run-session -- bash "$script" "$program" \
        2> >(grep -v 'Failed to set fd limit' >&2) || status=$?
    rm -rf "$own_tmp"
    exit "$status"
}

# Runs the script again with the accessibility bus started (before the
# program, which looks for it as it starts) and the program told to use it;
# ends the bus when the script ends.
run_with_accessibility_bus() {
    local script=$1 program=$2 bus status=0
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    bus=$!
    NORVALE_E2E_BUS=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 bash "$script" "$program" || status=$?
    kill "$bus" 2>/dev/null || true
    wait "$bus" 2>/dev/null || true
    exit "$status"
}

# The set-up of a script that drives the window under the window manager,
# in the display run_in_own_display gave it: the X platform at 96 dpi, a
# scratch folder `work` (norvale-NAME.XXXXXX) removed when the script ends,
# together with the program ($pid) and the window manager ($wm), and `fail`
# showing the dialog transcript.
begin_window_session() {
    export QT_QPA_PLATFORM=xcb
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
    work=$(mktemp -d -t "norvale-$1.XXXXXX")
    pid="" wm=""
    trap end_window_session EXIT
    fail() { fail_with_transcript "$@"; }
}
end_window_session() {
    stop_program
    [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    rm -rf "$work"
}

# Polls `test_command` every tenth of a second for up to `seconds`.
wait_until() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Visible windows titled exactly `title`, one id a line.
windows_titled() {
    local pattern
    pattern=$(printf '%s' "$1" | sed 's/[][().^$*+?{}|\\]/\\&/g')
    xdotool search --onlyvisible --name "^$pattern\$" 2>/dev/null || true
}

# Sets X, Y, WIDTH and HEIGHT to the window's place on the screen.
geometry_of() {
    # shellcheck disable=SC2034 # set by the eval, not read
    local SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
}

size_of() {
    local X Y WIDTH HEIGHT
    geometry_of "$1"
    echo "${WIDTH}x${HEIGHT}"
}

position_of() {
    local X Y WIDTH HEIGHT
    geometry_of "$1"
    echo "${X}+${Y}"
}

# Sets `found` to the visible window titled `title` whose size is (or, with
# "not", is not) `size`.
find_window() {
    local title=$1 mode=$2 size=$3 id
    found=""
    for id in $(windows_titled "$title"); do
        local s
        s=$(size_of "$id" 2>/dev/null) || continue
        [ "${s%x*}" -gt 50 ] || continue # not one of the toolkit's tiny helper windows
        if { [ "$mode" = is ] && [ "$s" = "$size" ]; } || { [ "$mode" = not ] && [ "$s" != "$size" ]; }; then
            found=$id
            return 0
        fi
    done
    return 1
}

has_window() { [ -n "$(windows_titled "$1")" ]; }
transcript_has() { grep -qxF -- "$1" "$NORVALE_DIALOG_TRANSCRIPT"; }
message_count() { wc -l < "$NORVALE_DIALOG_TRANSCRIPT"; }
gone() { ! xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -qx "$1"; }
# True when the process (by default the program's, $pid) has ended.
process_ended() { ! kill -0 "${1:-$pid}" 2>/dev/null; }

click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# "Add All Text File(s) In Folder" in the window $main: the extension, then
# the folder; returns
# once the source list holds `count` entries. (The walk lets clicks through
# while it runs: one at once could come before the walk has added a file.)
walk_folder() {
    local count=$3
    click_at "$main" "${ADD_FOLDER[@]}"
    wait_until 10 find_window Norvale not "$MAIN_SIZE" || fail "no prompt for the extension"
    xdotool windowfocus --sync "$found"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 15 "$1"
    xdotool key --clearmodifiers Return
    answer_dialog "Please select folder:" "$2"
    # shellcheck disable=SC2317 # called through wait_until
    listed() { [ "$(a11y rows "Text File(s)" | wc -l)" -eq "$count" ]; }
    wait_until 30 listed || fail "the walk over $2 did not list $count files"
}

# Answers the message box that is open over the main window with Return.
answer_box() {
    local main=$1 box=""
    wait_until 10 find_window Norvale not "$MAIN_SIZE" || fail "no message box appeared"
    box=$found
    [ "$box" != "$main" ] || fail "the message box is the main window"
    xdotool windowfocus --sync "$box"
    xdotool key --clearmodifiers Return
    wait_until 10 gone "$box" || fail "the message box did not close"
}

# Types `text` into the file dialog titled `title` and confirms it with Return.
answer_dialog() {
    local title=$1 text=$2 dialog
    wait_until 15 has_window "$title" || fail "the dialog \"$title\" did not show"
    dialog=$(windows_titled "$title" | head -n1)
    xdotool windowfocus --sync "$dialog"
    xdotool type --delay 15 "$text"
    xdotool key --clearmodifiers Return
    wait_until 10 gone "$dialog" || fail "the dialog \"$title\" did not take \"$text\""
}

# Asks the window to close, as the window manager's close box does.
close_window() {
    /usr/bin/env python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
PY
}

# Fails the test with a reason, showing the messages the program showed
# (when the test keeps its transcript in $work/transcript).
fail_with_transcript() {
    echo "FAIL: $*" >&2
    if [ -n "${work:-}" ] && [ -s "$work/transcript" ]; then
        echo "Messages shown:" >&2
        cat "$work/transcript" >&2
    fi
    exit 1
}

# Ends the program (its $pid) at once if it still runs; for the exit traps.
stop_program() {
    if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
}

step() { echo "-- $*"; }

# "Save Results As New Text File", pressed by the command given after
# `path`: names `path` in the save dialog and waits for the "Done." that
# follows.
save_results_by() {
    local main=$1 path=$2 before
    shift 2
    before=$(message_count)
    "$@"
    answer_dialog "Save" "$path"
    # shellcheck disable=SC2317 # called through wait_until
    one_more() { [ "$(message_count)" -gt "$before" ]; }
    wait_until 20 one_more || fail "the save showed no message"
    [ "$(tail -n1 "$NORVALE_DIALOG_TRANSCRIPT")" = "Done." ] || fail "the save did not say \"Done.\""
    answer_box "$main"
}
# The same with a click on the button.
save_results() { save_results_by "$1" "$2" click_at "$1" "${SAVE[@]}"; }

# Starts openbox, the window manager, and waits until it runs; its pid
# is left in `wm`.
start_window_manager() {
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # shellcheck disable=SC2317 # called through wait_until
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_until 10 wm_ready || fail "openbox did not start"
}

# Sets FX, FY, FW and FH to the window's place and size with its frame, as
# the screen shows it. Returns 1 when the window manager gives it no frame
# (the values are then those of the window itself).
frame_of() {
    local id=$1 l=0 r=0 t=0 b=0 info framed=1
    read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //; s/,//gp') || true
    [ -n "${b:-}" ] || { l=0 r=0 t=0 b=0 framed=0; }
    info=$(xwininfo -id "$id")
    FX=$(($(sed -n 's/.*Absolute upper-left X: *//p' <<< "$info") - l))
    FY=$(($(sed -n 's/.*Absolute upper-left Y: *//p' <<< "$info") - t))
    FW=$(($(sed -n 's/^ *Width: *//p' <<< "$info") + l + r))
    FH=$(($(sed -n 's/^ *Height: *//p' <<< "$info") + t + b))
    [ "$framed" = 1 ]
}
