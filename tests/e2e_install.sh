#!/usr/bin/env bash
# The installed tree, from a real `cmake --install` of the build tree into
# a temporary prefix:
#   1. the program stands in lib/norvale with every companion of assets/,
#      and bin/norvale is a relative link to it; nothing else of the build
#      (tests, benches, libraries) is installed;
#   2. the desktop entry names the installed program and icon, the four
#      icons are the product icon's own pictures at their sizes, and the
#      AppStream data names the entry and the program;
#   3. started through bin/norvale in a virtual display, the program finds
#      its splash, skin and samples in lib/norvale and ends with status 0
#      when its window is closed.
#
# Usage: bash tests/e2e_install.sh build/bin/norvale
# (the build tree is the folder above the program's).
set -euo pipefail

program=$(readlink -f "${1:?usage: e2e_install.sh path-to-norvale}")
here=$(dirname "$(readlink -f "$0")")
source_tree=$(dirname "$here")
build=$(dirname "$(dirname "$program")")
app_id=example.kestrum.Norvale

# shellcheck source=tests/support/e2e_common.sh
source "$here/support/e2e_common.sh"
# shellcheck source=tests/support/installed_start.sh
source "$here/support/installed_start.sh"

fail() { fail_with_transcript "$@"; }

[ -f "$build/cmake_install.cmake" ] || fail "$build is not the build tree of $program"
run_in_own_display "$0" "$program"

top=$(mktemp -d -t norvale-install.XXXXXX) # inside TMPDIR
pid=""
cleanup() {
    stop_program
    rm -rf "$top"
}
trap cleanup EXIT

prefix="$top/prefix"
echo "-- cmake --install into $prefix"
cmake --install "$build" --prefix "$prefix" > "$top/install.log" || { cat "$top/install.log" >&2; fail "cmake --install failed"; }

echo "-- the program folder"
folder="$prefix/lib/norvale"
if [ ! -f "$folder/norvale" ] || [ ! -x "$folder/norvale" ]; then fail "no program $folder/norvale"; fi
file -b "$folder/norvale" | grep -q "^ELF .*executable" \
    || fail "$folder/norvale is no program: $(file -b "$folder/norvale")"
[ -L "$prefix/bin/norvale" ] || fail "bin/norvale is not a link"
target=$(readlink "$prefix/bin/norvale")
case "$target" in /*) fail "bin/norvale points to an absolute path, $target" ;; esac
[ "$(readlink -f "$prefix/bin/norvale")" = "$(readlink -f "$folder/norvale")" ] \
    || fail "bin/norvale leads to $(readlink -f "$prefix/bin/norvale"), not the program"
# Every companion that the build copies beside the program, byte for byte.
diff -r -x norvale "$source_tree/assets" "$folder" || fail "lib/norvale does not hold assets/ as it is"
for f in Norvale.ico HAND-M.CUR x/o.cjs Splash/Norvale.png; do
    [ -s "$folder/$f" ] || fail "no companion $f in lib/norvale"
done
[ -n "$(ls -A "$folder/Samples")" ] || fail "no samples in lib/norvale/Samples"
strays=$(find "$prefix" \( -name 'tst_*' -o -name 'bench_*' -o -name 'fuzz_*' -o -name '*.a' -o -name '*.so*' \
    -o -name include \) -print)
[ -z "$strays" ] || fail "installed beside the program: $strays"
programs=$(find "$prefix" -type f -perm -u+x | wc -l)
[ "$programs" -eq 1 ] || fail "$programs executable files installed, not only the program"

echo "-- the desktop's files"
entry="$prefix/share/applications/$app_id.desktop"
[ -f "$entry" ] || fail "no desktop entry $entry"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "the entry starts \"$exec_line\", which is not bin/norvale"
# The program takes local paths, several at once: %F, not addresses (%U).
case "$exec_line" in *' %F') ;; *) fail "the entry does not hand files over as %F: $exec_line" ;; esac
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 32 48 128 256; do
    png="$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png"
    [ -f "$png" ] || fail "no ${size}x$size icon named $icon"
    # The width and height from the PNG header.
    got=$(python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read(24)
assert d[:8] == b"\x89PNG\r\n\x1a\n" and d[12:16] == b"IHDR", "not a PNG"
print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png") || fail "$png is not a PNG"
    [ "$got" = "${size}x$size" ] || fail "the ${size}x$size icon is $got"
done
# The pictures are the product icon's own, not stale copies: run
# tools/make_icons.sh after the icon changes.
if command -v identify > /dev/null && command -v compare > /dev/null; then
    frames=$(identify -format '%w\n' "$folder/Norvale.ico" | wc -l)
    for ((i = 0; i < frames; i++)); do
        size=$(identify -format '%w' "$folder/Norvale.ico[$i]")
        png="$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png"
        [ -f "$png" ] || fail "Norvale.ico holds a ${size}x$size picture that has no icon file"
        differ=$(compare -metric AE "$folder/Norvale.ico[$i]" "$png" null: 2>&1) || true
        [ "$differ" = 0 ] || fail "the ${size}x$size icon differs from Norvale.ico's picture in $differ pixels (run tools/make_icons.sh)"
    done
else
    echo "ImageMagick is missing: the icons are not compared with Norvale.ico"
fi
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream data $metainfo"
python3 - "$metainfo" "$prefix" "$app_id" <<'PY' || fail "the AppStream data does not match what is installed"
import os, sys
import xml.etree.ElementTree as ET
path, prefix, app_id = sys.argv[1:]
root = ET.parse(path).getroot()
assert root.findtext("id") == app_id, "id %r" % root.findtext("id")
launchable = root.findtext("launchable[@type='desktop-id']")
assert os.path.isfile(os.path.join(prefix, "share/applications", launchable)), "launchable %r" % launchable
binary = root.findtext("provides/binary")
assert os.access(os.path.join(prefix, "bin", binary), os.X_OK), "binary %r" % binary
PY

echo "-- starting bin/norvale"
mkdir "$top/run"
check_installed_start "$prefix/bin/norvale" "$folder" "$top/run"
echo "PASS"
