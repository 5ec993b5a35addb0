#!/bin/sh
# Writes the desktop's icons, packaging/icons/<size>.png, from the product
# icon assets/Norvale.ico: each of its four pictures (32, 48, 128 and 256
# pixels) taken out as it is, not rescaled. Run it after the icon changes
# and commit the pictures, so that a build needs no ImageMagick.
#
#     sh tools/make_icons.sh        # from anywhere inside the checkout
#
# Needs ImageMagick's convert and identify.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
ico="$root/assets/Norvale.ico"
out="$root/packaging/icons"
mkdir -p "$out"

frames=$(identify -format '%w\n' "$ico" | wc -l)
i=0
while [ "$i" -lt "$frames" ]; do
    width=$(identify -format '%w' "${ico}[$i]")
    height=$(identify -format '%h' "${ico}[$i]")
    case "$width" in
        32 | 48 | 128 | 256) ;;
        *) echo "make_icons: picture $i of $ico is ${width}x$height, not a size the desktop is given" >&2; exit 1 ;;
    esac
    [ "$width" = "$height" ] || { echo "make_icons: picture $i of $ico is not square (${width}x$height)" >&2; exit 1; }
    # No dates or other changing chunks, so the same icon gives the same bytes.
    convert "${ico}[$i]" -strip -define png:exclude-chunks=date,time "PNG32:$out/$width.png.new"
    mv "$out/$width.png.new" "$out/$width.png"
    echo "$out/$width.png"
    i=$((i + 1))
done
for size in 32 48 128 256; do
    [ -f "$out/$size.png" ] || { echo "make_icons: $ico holds no ${size}x$size picture" >&2; exit 1; }
done
