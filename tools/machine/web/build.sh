#!/bin/sh
# Builds the game for a web page (Debian 12, run as root): build-web/ holds
# index.html, kelm.js and kelm.wasm (the game), and kelm-data.js and kelm.data
# (the resource file media/kelmdata.dat and the music's instruments patches.dat
# from the native build, loaded into the page's in-memory file system). Served
# as it is by any web server, it plays in a browser.
#
# The library is Allegro's own portable core from Debian's source package,
# checked (tools/machine/allegro-source.sh), with our web platform
# (src/web/platform/) in place of its system drivers. It is built once
# per version, platform-file set and compiler, kept under build-web/ or, when
# it exists, in $KELM_WEB_CACHE (default /var/cache/kelm-web), which outlives a
# fresh clone.
#   tools/machine/web/build.sh [--native BUILD_DIR]
# The resource file and the instruments come from the native build in build/
# (as it is configured, else by tools/machine/setup.sh --game), or from
# BUILD_DIR, a native build folder configured already (the release passes its own).
set -eu
cd "$(dirname "$0")/../../.."
root=$(pwd)
here=$root/tools/machine/web
out=$root/build-web
jobs=$(nproc)
[ "$jobs" -le 2 ] || jobs=2

allegro_version=4.4.3.1
native=
case "$*" in
"") ;;
"--native "*) native=$(realpath "$2") ;;
*) echo "usage: $0 [--native BUILD_DIR]" >&2; exit 2 ;;
esac

step() { echo "== $*"; }

# Runs a command with its output in a log, shown only when it fails.
quietly() {
    log=$1
    shift
    "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "failed: $* (log: $log)" >&2; exit 1; }
}

step "Packages: Emscripten, CMake"
"$root/tools/machine/install-packages.sh" emscripten cmake make python3
# Debian's emcc runs its JavaScript optimiser with a node that looks for the
# parser (node-acorn) where Debian installs node modules only when told so.
export NODE_PATH=/usr/share/nodejs

# A build/ configured already (by ./check.sh or ./play.sh) is used as it is:
# configuring it again for the game alone would take the tests out of it.
[ -n "$native" ] || [ ! -f "$root/build/CMakeCache.txt" ] || native=$root/build
if [ -z "$native" ]; then
    step "Native build: the resource file and the instruments (tools/machine/setup.sh --game build)"
    native=$root/build
    "$root/tools/machine/setup.sh" --game build >/dev/null
else
    step "Native build in $native: the resource file and the instruments"
    mkdir -p "$out/game"
    quietly "$out/game/native.log" cmake --build "$native" -j"$jobs" --target kelmdata patches
fi

mkdir -p "$out"
cache=${KELM_WEB_CACHE:-/var/cache/kelm-web}
[ -d "$cache" ] || cache=$out/cache
compiler=$(emcc --version | sed -n 1p)
platform_set=$( (cd "$root/src/web/platform" && find . -type f | LC_ALL=C sort | xargs cat; echo "$compiler") |
    sha256sum | cut -c1-12)
allegro=$cache/allegro-$allegro_version-web-$platform_set

# --- The library ---------------------------------------------------------------
# The checked source and the library's build folder stay in build-web/allegro,
# so that a change to the platform rebuilds only the platform's files.
if [ -f "$allegro/lib/liballeg.a" ]; then
    step "Allegro for the web: cached in $allegro"
else
    work=$out/allegro
    if [ -f "$work/source-checked" ]; then
        src=$(cat "$work/source-checked")
    else
        step "Allegro's source: Debian's package, checked against its .dsc"
        src=$("$root/tools/machine/allegro-source.sh" "$work")
        echo "$src" > "$work/source-checked"
    fi
    step "Allegro for the web: building its core and our platform (a few minutes the first time)"
    start=$(date +%s)
    quietly "$work/configure.log" emcmake cmake -S "$root/src/web/platform" -B "$work/build" \
        -DCMAKE_BUILD_TYPE=Release -DALLEGRO_SOURCE="$src" -DCMAKE_INSTALL_PREFIX="$allegro.part"
    # The library's own warnings are many and not ours: silenced in its build.
    quietly "$work/build.log" nice -n 5 cmake --build "$work/build" -j"$jobs"
    rm -rf "$allegro.part"
    quietly "$work/install.log" cmake --install "$work/build"
    mv "$allegro.part" "$allegro"
    echo "   built in $(($(date +%s) - start)) s: $allegro"
fi

# --- The game --------------------------------------------------------------------
step "The game: kelm.js and kelm.wasm"
start=$(date +%s)
mkdir -p "$out/game"
quietly "$out/game/configure.log" emcmake cmake -S "$root" -B "$out/game" -DCMAKE_BUILD_TYPE=Release \
    -DKELM_WEB_ALLEGRO="$allegro"
quietly "$out/game/build.log" nice -n 5 cmake --build "$out/game" -j"$jobs" --target kelm
echo "   built in $(($(date +%s) - start)) s"

# --- The page --------------------------------------------------------------------
step "The page: index.html, the game and its data package in build-web/"
cp "$root/src/web/page/index.html" "$root/src/web/page/loader.js" "$out/"
cp "$out/game/kelm.js" "$out/game/kelm.wasm" "$out/"
# The game finds its files as on Linux: media/kelmdata.dat in its working
# folder, patches.dat beside the program; both are the page's root folder.
# Packed from inside build-web/, so that the package names itself kelm.data and
# not by the clone's path.
(cd "$out" && quietly game/packager.log python3 /usr/share/emscripten/tools/file_packager.py kelm.data \
    --js-output=kelm-data.js \
    --preload "$native/media/kelmdata.dat@media/kelmdata.dat" "$native/patches.dat@patches.dat")
# The packager stamps each package with a random identity (a browser's cache of
# it, which this page does not use, goes by it): made from the package's bytes
# instead, so that every build of a commit gives the same kelm-data.js.
uuid=$(sha256sum "$out/kelm.data" | sed -E 's/^(.{8})(.{4})(.{4})(.{4})(.{12}).*/\1-\2-\3-\4-\5/')
sed -i -E "s/(\"package_uuid\": \")[0-9a-f-]{36}\"/\1$uuid\"/" "$out/kelm-data.js"
grep -q "\"package_uuid\": \"$uuid\"" "$out/kelm-data.js" ||
    { echo "failed: the data package's identity was not replaced" >&2; exit 1; }
# The files the page needs, one a line, relative to build-web/.
printf '%s\n' index.html loader.js kelm.js kelm.wasm kelm-data.js kelm.data > "$out/files.txt"

# --- The offline copy and the app's manifest ---------------------------------------
# The icons from the game's own (the native build's kelm.ico), the manifest, and
# the service worker, which keeps exactly the files of files.txt under a cache
# named by a hash of their contents: a new build is a new cache, taken whole.
step "The offline copy: sw.js, manifest.webmanifest and the icons"
[ -f "$native/kelm.ico" ] || quietly "$out/game/icon.log" cmake --build "$native" --target windows-icon
python3 "$here/icons.py" "$native/kelm.ico" "$out" 192 512
cp "$root/src/web/page/manifest.webmanifest" "$out/"
printf '%s\n' manifest.webmanifest icon-192.png icon-512.png >> "$out/files.txt"
files_hash=$(cd "$out" && xargs sha256sum < files.txt | sha256sum | cut -c1-16)
# Each file with its SHA-256, which the worker checks before it keeps a copy
# (sw.js itself, which holds them, with none).
files_list=$(cd "$out" && xargs sha256sum < files.txt | awk '{printf "%s[\"%s\", \"%s\"]", (NR > 1 ? ", " : ""), $2, $1}')
files_list="$files_list, [\"sw.js\", null]"
echo sw.js >> "$out/files.txt"
sed -e "s/@KELM_FILES_HASH@/$files_hash/" -e "s/@KELM_FILES@/$files_list/" "$root/src/web/page/sw.js" > "$out/sw.js"
grep -q "kelm-$files_hash" "$out/sw.js" || { echo "failed: sw.js has no cache name" >&2; exit 1; }

while read -r f; do
    printf '   %-20s %9d bytes\n' "$f" "$(stat -c %s "$out/$f")"
done < "$out/files.txt"
echo "Play it: python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web, then open http://127.0.0.1:8000/"
