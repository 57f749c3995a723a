#!/usr/bin/env bash
# Renders the PNGs the program and the installer use from the SVG sources (ImageMagick).
# The help icon is drawn from text, which ImageMagick's own SVG renderer cannot do well.
set -euo pipefail
cd "$(dirname "$0")"
for i in 0 1 3 4 5; do
    convert -background none "$i.svg" -resize 24x24 "PNG32:$i.png"
done
convert -size 96x96 xc:none -fill '#1e88e5' -stroke '#0d47a1' -strokewidth 4 \
    -draw 'circle 48,48 48,6' -stroke none -fill white -font DejaVu-Sans-Bold -pointsize 68 \
    -gravity center -annotate +0+3 '?' -resize 24x24 PNG32:2.png
for size in 16 32 48; do
    convert -background none -density 300 imgpicker.svg -resize "${size}x$size" \
        "PNG32:imgpicker-$size.png"
done
cp imgpicker-32.png imgpicker.png
