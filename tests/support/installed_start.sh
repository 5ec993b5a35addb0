# shellcheck shell=bash
# Starts an installed Norvale through its link in bin/ and checks, from the
# outside, that it found the companions in its program folder:
#   - the splash: a window titled Norvale other than the main window shows
#     first (with no splash picture the main window comes at once);
#   - the skin: the main window's buttons wear the skin's border colour;
#   - the samples: "Load Sample/Example Files" offers to open the installed
#     Samples folder, and filtering the loaded list for "pending" and saving
#     the results gives exactly the lines of the installed orders.csv
#     that hold it;
# and that closing the window ends the process with status 0.
# Sourced by tests/e2e_install.sh and tests/e2e_package.sh after
# e2e_common.sh, inside their own virtual display; expects `fail`.

SKIN_BORDER='#8fb3c2'     # QPushButton's border in assets/x/o.cjs

# How many pixels of the window have exactly `colour`.
pixels_of_colour() {
    local window=$1 colour=$2 shot="$work/window.png"
    import -window root -crop "$MAIN_SIZE+$(position_of "$window")" +repage "$shot"
    convert "$shot" -alpha off -fill black +opaque "$colour" -fill white -opaque "$colour" \
        -format '%[fx:round(mean*w*h)]' info:
}

# shellcheck disable=SC2154 # `found` is set by find_window (e2e_common.sh)
# check_installed_start LINK PROGRAM_FOLDER WORK
#   LINK            the bin/norvale link to start
#   PROGRAM_FOLDER  the folder whose companions it must find (lib/norvale)
#   WORK            an empty folder for the settings, transcript and results
check_installed_start() {
    local link=$1 folder=$2
    work=$3
    local samples="$folder/Samples"
    [ -f "$samples/orders.csv" ] || fail "no $samples/orders.csv to check the samples with"

    # A real X client at one device pixel per pixel, with settings of its own.
    export QT_QPA_PLATFORM=xcb
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
    export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/tools"
    chmod 700 "$XDG_RUNTIME_DIR"
    export NORVALE_DIALOG_TRANSCRIPT="$work/transcript"
    : > "$NORVALE_DIALOG_TRANSCRIPT"
    # What the program asks the desktop to open is written down, not opened.
    printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/opened"\n' "$work" > "$work/tools/xdg-open"
    chmod +x "$work/tools/xdg-open"
    : > "$work/opened"
    export PATH="$work/tools:$PATH"

    echo "-- starting $link"
    "$link" & pid=$!

    wait_until 15 find_window Norvale not "$MAIN_SIZE" \
        || fail "no splash showed: the program did not find its Splash folder"
    echo "splash $(size_of "$found")"

    wait_until 15 find_window Norvale is "$MAIN_SIZE" || fail "no $MAIN_SIZE window titled Norvale"
    local main=$found
    find_controls
    # Away from the buttons, whose hover look changes their border.
    xdotool mousemove --window "$main" 530 250
    sleep 0.3
    local skinned
    skinned=$(pixels_of_colour "$main" "$SKIN_BORDER")
    echo "pixels in the skin's button border colour: $skinned"
    # The nine buttons' borders give well over a thousand; without the skin
    # the colour does not occur.
    [ "$skinned" -ge 1000 ] || fail "the buttons do not wear the skin: the program did not find x/o.cjs"

    echo "-- loading the samples"
    click_at "$main" "${LOAD_SAMPLES[@]}"
    wait_until 10 grep -q '^Would you like this software to open the folder' "$NORVALE_DIALOG_TRANSCRIPT" \
        || fail "no question about opening the samples' folder"
    answer_box "$main"
    local address
    address="file://$(readlink -f "$samples")/"
    wait_until 10 grep -qxF "$address" "$work/opened" \
        || fail "the program did not open $address (it asked for: $(tr '\n' ' ' < "$work/opened"))"

    echo "-- filtering the samples for \"pending\""
    click_at "$main" "${TEXT1[@]}"
    xdotool type --delay 15 "pending"
    click_at "$main" "${START[@]}"
    wait_until 20 transcript_has "Done." || fail "the run over the samples did not say \"Done.\""
    answer_box "$main"
    save_results "$main" "$work/results.txt"
    grep -iF pending "$samples/orders.csv" | sed 's/$/\r/' > "$work/expected.txt"
    [ -s "$work/expected.txt" ] || fail "the installed orders.csv holds no \"pending\""
    cmp "$work/expected.txt" "$work/results.txt" \
        || fail "the saved results are not the installed samples' lines with \"pending\""

    echo "-- closing"
    close_window "$main"
    wait_until 5 process_ended || fail "the process did not end when its window was closed"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
