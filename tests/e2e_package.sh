#!/usr/bin/env bash
# The Debian package, built with CPack from the build tree as `make package`
# builds it, and unpacked into a temporary root:
#   1. its run-time dependencies were found by dpkg-shlibdeps (Qt and the C
#      library among them), its program is stripped, everything lies under
#      /usr, and its change log names the package's version;
#   2. the unpacked usr/bin/norvale, started in a virtual display, finds its
#      splash, skin and samples in usr/lib/norvale and ends with status 0
#      when its window is closed.
# Skipped (status 77) where the packaging tools are missing.
#
# Usage: bash tests/e2e_package.sh build/bin/norvale
# (the build tree is the folder above the program's).
set -euo pipefail

program=$(readlink -f "${1:?usage: e2e_package.sh path-to-norvale}")
here=$(dirname "$(readlink -f "$0")")
build=$(dirname "$(dirname "$program")")

# shellcheck source=tests/support/e2e_common.sh
source "$here/support/e2e_common.sh"
# shellcheck source=tests/support/installed_start.sh
source "$here/support/installed_start.sh"

fail() { fail_with_transcript "$@"; }

[ -f "$build/CPackConfig.cmake" ] || fail "$build is not the build tree of $program (no CPackConfig.cmake)"
missing=""
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    command -v "$tool" > /dev/null || missing="$missing $tool"
done
if [ -n "$missing" ]; then
    echo "SKIP: the package is not built: missing$missing (apt-get install cmake dpkg dpkg-dev file)"
    exit 77
fi
run_in_own_display "$0" "$program"

top=$(mktemp -d -t norvale-package.XXXXXX) # inside TMPDIR
pid=""
cleanup() {
    stop_program
    rm -rf "$top"
}
trap cleanup EXIT

echo "-- cpack into $top/out"
# All of cpack's own files go to the temporary folder, none into the build tree.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$top/out" > "$top/cpack.log" 2>&1 \
    || { cat "$top/cpack.log" >&2; fail "cpack failed"; }
debs=("$top"/out/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "cpack made no single .deb: ${debs[*]}"; fi
deb=${debs[0]}
echo "$(basename "$deb"), $(stat -c %s "$deb") bytes"

echo "-- the package's data"
[ "$(dpkg-deb -f "$deb" Package)" = norvale ] || fail "the package is named $(dpkg-deb -f "$deb" Package)"
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation2; do
    grep -Eq "(^|, )$lib([ ,]|$)" <<< "$depends" || fail "the package does not depend on $lib"
done
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -Ev '^\./(usr/.*)?$' || true)
[ -z "$outside" ] || fail "the package holds files outside /usr: $outside"

root="$top/root"
dpkg-deb -x "$deb" "$root"
folder="$root/usr/lib/norvale"
file -b "$folder/norvale" | grep -q ', stripped' || fail "the packaged program is not stripped: $(file -b "$folder/norvale")"
[ "$(readlink "$root/usr/bin/norvale")" = ../lib/norvale/norvale ] \
    || fail "usr/bin/norvale is not the relative link to the program: $(ls -l "$root/usr/bin/norvale")"
changelog="$root/usr/share/doc/norvale/changelog.gz"
[ -f "$changelog" ] || fail "no change log in the package"
[ -f "$root/usr/share/doc/norvale/copyright" ] || fail "no copyright file in the package"
top_entry=$(gzip -dc "$changelog" | head -n1)
case "$top_entry" in
    "norvale ($version) "*) ;;
    *) fail "the change log's latest entry is \"$top_entry\", not version $version (add one to packaging/changelog)" ;;
esac

echo "-- starting usr/bin/norvale"
mkdir "$top/run"
check_installed_start "$root/usr/bin/norvale" "$folder" "$top/run"
echo "PASS"
