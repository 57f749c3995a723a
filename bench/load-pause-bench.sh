#!/bin/bash
# Longest pause of the window's event loop while pictures load, and the decode time of
# the same load against djpeg.
# usage: bench/load-pause-bench.sh [BUILD_DIR] [RUNS]
# Targets: longest pause <= 50 ms for a 24-megapixel baseline and progressive JPEG and for a tiny JPEG
# whose header claims 36000 x 36000 pixels (loaded, or refused at once when half the
# memory cannot hold it), a PNG claiming 24000 x 24000, an SVG of 100 x 100 that embeds one
# 8000 x 8000 PNG twelve times, and a 30000 x 30000 PNG pasted from the clipboard.
# A baseline JPEG shows the rows the picture box holds within 60 ms of the load starting.
set -euo pipefail

build=${1:-build}
runs=${2:-3}
pause="$build/bench/imgpicker-loadpause"
# shellcheck source=measure.sh
. "$(dirname "$0")/measure.sh"
require_tools "$pause" djpeg cjpeg convert perl python3

convert -seed 7 -size 1500x1000 plasma:fractal -resize '6000x4000!' \
    -attenuate 0.4 +noise Gaussian "$tmp/source.ppm"
cjpeg -quality 90 -progressive -outfile "$tmp/progressive-24mp.jpg" "$tmp/source.ppm"
cjpeg -quality 90 -outfile "$tmp/baseline-24mp.jpg" "$tmp/source.ppm"
rm "$tmp/source.ppm"
# A 16 x 16 grey picture whose frame header is rewritten to claim 36000 x 36000.
convert -size 16x16 xc:gray50 "$tmp/small.ppm"
cjpeg -quality 50 -outfile "$tmp/small.jpg" "$tmp/small.ppm"
perl -0777 -pe 's/\xff\xc0(..)(.)..../"\xff\xc0$1$2".pack("nn",36000,36000)/se' \
    "$tmp/small.jpg" >"$tmp/claims-36000.jpg"
echo "claims-36000.jpg is $(stat -c %s "$tmp/claims-36000.jpg") bytes"

# The PNG and SVG cases: small files whose decode is large, all in the decoder process.
# Written here, one row at a time: ImageMagick's default limits refuse pictures this big.
python3 - "$tmp" <<'PY'
import base64, struct, sys, zlib
tmp = sys.argv[1]
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
def flat_png(path, size, rgb, claimed=None):
    row = b"\0" + bytes(rgb) * size
    packer = zlib.compressobj(9)
    idat = b"".join(packer.compress(row) for _ in range(size)) + packer.flush()
    side = claimed or size
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", idat) + chunk(b"IEND", b""))
flat_png(f"{tmp}/flat-8000.png", 8000, [0x33, 0x66, 0x99])
flat_png(f"{tmp}/claims-24000.png", 8000, [0x33, 0x66, 0x99], claimed=24000)
flat_png(f"{tmp}/flat-30000.png", 30000, [0x99, 0x66, 0x33])
data = base64.b64encode(open(f"{tmp}/flat-8000.png", "rb").read()).decode()
images = "".join(f'<image width="100" height="100" xlink:href="data:image/png;base64,{data}"/>'
                 for _ in range(12))
open(f"{tmp}/bomb.svg", "w").write(
    '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
    f'width="100" height="100">{images}</svg>')
PY

export QT_QPA_PLATFORM=offscreen
for file in claims-24000.png bomb.svg; do
    "$pause" "$tmp/$file" 2>/dev/null
done
"$pause" "$tmp/flat-30000.png" 0 paste 2>/dev/null
for file in baseline-24mp.jpg progressive-24mp.jpg claims-36000.jpg; do
    for _ in $(seq "$runs"); do
        "$pause" "$tmp/$file" 2>/dev/null
    done
done
# Escape half a second into the long one: the old picture must stay, the window answer.
"$pause" "$tmp/claims-36000.jpg" 500 2>/dev/null
