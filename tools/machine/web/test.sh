#!/bin/sh
# The web build in headless Chromium (Debian 12, run as root; CI runs it, not
# ./check.sh): builds build-web/ (build.sh), serves it on 127.0.0.1 with Python's
# http.server, and plays it through the DevTools protocol (test/test.js, with
# puppeteer-core from npm and Debian's chromium: no browser is downloaded).
# The pictures it must show come from the Linux game's own code: kelm-sim
# draws them headless into PCX files.
set -eu
cd "$(dirname "$0")/../../.."
root=$(pwd)
here=$root/tools/machine/web

"$here/build.sh"

echo "== Packages: Chromium, Node.js and npm"
"$root/tools/machine/install-packages.sh" chromium nodejs
command -v npm >/dev/null || "$root/tools/machine/install-packages.sh" npm
echo "== The test's packages (npm ci: puppeteer-core, as its package-lock.json pins it)"
(cd "$here/test" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

work=$(mktemp -d)
servers=""
cleanup() {
    for pid in $servers; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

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

# The page as built, and the same page without its data package (no
# resource file), each from a server of its own on a port the system picks.
mkdir -p "$work/nodata"
cp build-web/index.html build-web/kelm.js build-web/kelm.wasm "$work/nodata/"
# Sets served_url.
serve() {
    log=$work/server-$(basename "$1").log
    python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$1" >"$log" 2>&1 &
    servers="$servers $!"
    port=""
    tries=0
    while [ -z "$port" ]; do
        port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$log")
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || { cat "$log" >&2; echo "the server for $1 did not start" >&2; exit 1; }
        [ -n "$port" ] || sleep 0.1
    done
    served_url="http://127.0.0.1:$port/"
}
echo "== Serving build-web/ on 127.0.0.1"
serve "$root/build-web"
url=$served_url
serve "$work/nodata"
nodata_url=$served_url

echo "== Playing it in headless Chromium"
(cd "$here/test" && node test.js --url "$url" --nodata-url "$nodata_url" --refs "$work/refs" \
    --layout "$root/src/layout/layout.h")
