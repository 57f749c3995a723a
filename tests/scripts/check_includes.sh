#!/usr/bin/env bash
# scripts/check-includes passes on the program's own tree and, on small trees with one
# bad include each, fails with a line that names the offending file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/../../scripts/check-includes
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$check" "$here/../../src" || { echo "FAIL: the program's own tree was refused"; exit 1; }

# tree FILE INCLUDED: a tree of empty rooms where FILE includes INCLUDED.
tree() {
    rm -rf "$scratch/src"
    mkdir -p "$scratch/src"/{main/form,board,scheme,platform/colour,picture/view,picture/decode}
    mkdir -p "$scratch/src/$(dirname "$1")"
    printf '#include <QString>\n#include "%s"\n' "$2" >"$scratch/src/$1"
}

expect() { # outcome FILE INCLUDED
    tree "$2" "$3"
    if out=$("$check" "$scratch/src" 2>&1); then got=pass; else got=fail; fi
    if [ "$got" != "$1" ]; then
        echo "FAIL: $2 including $3: expected $1, got $got: $out"
        exit 1
    fi
    if [ "$1" = fail ] && [[ $out != *"$2"* ]]; then
        echo "FAIL: the message does not name $2: $out"
        exit 1
    fi
}

expect pass main/form/keys.cpp main/form/tform1.h
expect pass main/imgpicker.cpp main/form/tform1.h
expect fail main/commandline.cpp main/form/tform1.h
expect fail board/swatchboard.cpp main/form/tform1.h
expect fail board/picking.cpp picture/view/timage.h
expect fail scheme/palette.cpp picture/load/pictureloader.h
expect pass scheme/exporter.cpp board/swatchboard.h
expect fail platform/tshape.cpp board/swatchboard.h
expect pass platform/colour/colourspace.cpp platform/tcolor.h
expect fail picture/decode/jpegdecoder.cpp scheme/settings.h
expect pass picture/load/loader.cpp picture/decode/jpegdecoder.h
expect fail picture/view/timage.cpp picture/decode/jpegdecoder.h
expect pass picture/view/timage.cpp platform/colour/colourspace.h
echo "check-includes: all cases behave"
