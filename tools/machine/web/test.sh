#!/bin/sh
# The web build in headless Chromium (Debian 12, run as root; CI runs it, not
# ./check.sh): builds build-web/ (build.sh), serves it on 127.0.0.1 with Python's
# http.server, and plays it through the DevTools protocol (test/test.js, with
# puppeteer-core from npm and Debian's chromium: no browser is downloaded).
# Then the main play in WebKit, the engine of every iPhone and iPad browser:
# WebKitGTK's MiniBrowser under Xvfb, over classic WebDriver (test/webkit.js).
# The pictures it must show come from the Linux game's own code: kelm-sim
# draws them headless into PCX files.
set -eu
cd "$(dirname "$0")/../../.."
root=$(pwd)
here=$root/tools/machine/web

"$here/build.sh"

. "$here/browser.sh"

echo "== The Linux game's pictures, drawn by kelm-sim"
cmake --build build --target kelm-sim >/dev/null
mkdir -p "$work/refs"
{
    echo "answer 4"
    echo "save $work/refs/dialog.pcx"
    echo "mouse 160 200 0"
    n=8192
    while [ "$n" -ge 8172 ]; do
        echo "set arrow_ammo $n"
        echo "frame"
        echo "save $work/refs/arrows-$n.pcx"
        n=$((n - 1))
    done
    echo "set arrow_ammo 8192"
    echo "set weapon 2"
    echo "frame"
    echo "save $work/refs/bombs.pcx"
} > "$work/refs.sim"
(cd build && ./kelm-sim < "$work/refs.sim" >/dev/null)

# The page as built, and the same page without its resource file's generator,
# each from a server of its own.
mkdir -p "$work/nodata"
grep -vx kelm-data.wasm build-web/files.txt | (cd build-web && xargs cp -t "$work/nodata/")
echo "== Serving build-web/ on 127.0.0.1"
serve "$root/build-web"
url=$served_url
serve "$work/nodata"
nodata_url=$served_url

echo "== Playing it in headless Chromium"
(cd "$here/test" && node ${KELM_WEB_NODE_FLAGS:-} test.js --url "$url" --nodata-url "$nodata_url" --refs "$work/refs" \
    --layout "$root/src/layout/layout.h" --dialog "$root/src/present/dialog.h" --folder "$root/build-web")

echo "== Playing it in WebKit: WebKitGTK's MiniBrowser on a display of its own"
(cd "$here/test" && node ${KELM_WEB_NODE_FLAGS:-} webkit.js --url "$url" --refs "$work/refs" \
    --layout "$root/src/layout/layout.h")
