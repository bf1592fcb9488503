#!/bin/sh
# Builds the game for a web page (Debian 12, run as root): build-web/ holds
# index.html and the page's scripts (src/platform/web/page/: loader.js, how
# the page loads the rest, runs last), kelm.js and kelm.wasm
# (the game), kelm-data.js and .wasm (the resource file's generator, which the
# page runs instead of downloading the native build's kelmdata.dat), and
# kelm-instruments.js and .wasm (the music's instruments' generator, which the
# page runs after the dialog shows instead of downloading its 2 MB of output).
# build-web/files.txt lists the page's files, one a line. Served as it is by
# any web server, it plays in a browser.
#
# The library is Allegro's own portable core from Debian's source package,
# checked (tools/machine/allegro-source.sh), with our web platform
# (src/platform/web/drivers/) in place of its system drivers. It is built once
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
platform_set=$( (cd "$root/src/platform/web/drivers" && find . -type f | LC_ALL=C sort | xargs cat; echo "$compiler") |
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
    quietly "$work/configure.log" emcmake cmake -S "$root/src/platform/web/drivers" -B "$work/build" \
        -DCMAKE_BUILD_TYPE=Release -DALLEGRO_SOURCE="$src" -DCMAKE_INSTALL_PREFIX="$allegro.part"
    # The library's own warnings are many and not ours: silenced in its build.
    quietly "$work/build.log" nice -n 5 cmake --build "$work/build" -j"$jobs"
    rm -rf "$allegro.part"
    quietly "$work/install.log" cmake --install "$work/build"
    mv "$allegro.part" "$allegro"
    echo "   built in $(($(date +%s) - start)) s: $allegro"
fi

# --- The game --------------------------------------------------------------------
# For size (-Os): the page's download is its start, and the game's frame
# takes a fraction of a millisecond either way.
step "The game: kelm.js and kelm.wasm"
start=$(date +%s)
mkdir -p "$out/game"
# Asyncify makes every function that may stand on the stack when the program
# gives the browser its turn able to stop and carry on, which costs code and
# time; those of the library's files, configuration, text, mixer and
# instruments never do (they call no driver of the screen, clock, keys or
# mouse), so they are left as they are.
asyncify_remove='["pack_*","_pack_*","*datafile*","load_*","save_*","*lzss*","_mix*","digmid_*","*config*","ustr*","uconvert*","do_uconvert","file_*"]'
quietly "$out/game/configure.log" emcmake cmake -S "$root" -B "$out/game" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_EXE_LINKER_FLAGS="-sASYNCIFY_REMOVE=$asyncify_remove" -DKELM_WEB_ALLEGRO="$allegro"
quietly "$out/game/build.log" nice -n 5 cmake --build "$out/game" -j"$jobs" --target kelm
echo "   built in $(($(date +%s) - start)) s"

# --- The instruments' generator ----------------------------------------------------
# The native build's own generator, compiled for a worker in the page; and once
# more for Node, to check here that it writes the native build's bytes.
step "The instruments' generator: kelm-instruments.js and kelm-instruments.wasm"
gen="$root/tools/content/mkpatches/instruments.cpp $root/tools/content/mkpatches/patfile.cpp
     $root/tools/content/mkpatches/patchset.cpp $root/tools/content/mkpatches/main.cpp
     $root/tools/content/mkdata/datafile.cpp"
# No path of the clone in what it writes (its checks name their files).
gen_flags="-std=c++17 -Os -ffile-prefix-map=$root=. -I$root/tools/content/mkpatches -I$root/tools/content/mkdata
           -sALLOW_MEMORY_GROWTH=1"
# shellcheck disable=SC2086
quietly "$out/game/instruments.log" em++ $gen_flags $gen -sENVIRONMENT=worker \
    --pre-js "$root/src/platform/web/page/instruments.pre.js" -o "$out/kelm-instruments.js"
mkdir -p "$out/game/instruments-check"
# shellcheck disable=SC2086
quietly "$out/game/instruments-check.log" em++ $gen_flags $gen -sENVIRONMENT=node -sNODERAWFS=1 \
    -o "$out/game/instruments-check/generate.js"
rm -f "$out/game/instruments-check/patches.dat"
quietly "$out/game/instruments-check.log" node --no-experimental-fetch \
    "$out/game/instruments-check/generate.js" "$out/game/instruments-check/patches.dat"
cmp -s "$out/game/instruments-check/patches.dat" "$native/patches.dat" ||
    { echo "failed: the instruments made for the page differ from the native build's patches.dat" >&2; exit 1; }

# --- The resource file's generator -------------------------------------------------
# The native build's own (tools/content/mkdata/), for the page to make
# kelmdata.dat instead of downloading it: 48 kB gzipped instead of 163.
# Compiled for speed (-O2: the dialog waits for it, on a phone's CPU four
# times slower), linked for size (-Oz, and the smaller allocator: 7 kB less, as fast). Checked here under
# Node, as shipped: it must write the native file byte for byte.
step "The resource file's generator: kelm-data.js and kelm-data.wasm"
mkdir -p "$out/game/data"
rm -f "$out/game/data/"*.o
for source in $(find "$root/tools/content/mkdata" -maxdepth 1 -name '*.cpp' ! -name main.cpp | LC_ALL=C sort) \
    "$here/data/kelm_data.cpp"; do
    quietly "$out/game/data.log" em++ -std=c++17 -O2 -fno-exceptions -ffile-prefix-map="$root"=. \
        -I"$root/tools/content/mkdata" -I"$root/src" -c "$source" -o "$out/game/data/$(basename "$source").o"
done
quietly "$out/game/data.log" em++ -Oz -sMALLOC=emmalloc -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0 --no-entry \
    -sMODULARIZE=1 -sEXPORT_NAME=KelmData -sENVIRONMENT=web,worker \
    "$out/game/data/"*.o -o "$out/kelm-data.js"
rm -f "$out/game/kelmdata-made.dat"
quietly "$out/game/data-check.log" node -e '
    const fs = require("fs");
    const [code, wasm, to] = process.argv.slice(1);
    const KelmData = new Function(fs.readFileSync(code, "utf8") + "\nreturn KelmData;")();
    KelmData({ wasmBinary: fs.readFileSync(wasm) }).then((m) => {
        const at = m._kelm_data_make();
        fs.writeFileSync(to, m.HEAPU8.subarray(at, at + m._kelm_data_size()));
    }).catch((error) => { console.error(error); process.exit(1); });
' "$out/kelm-data.js" "$out/kelm-data.wasm" "$out/game/kelmdata-made.dat"
cmp -s "$out/game/kelmdata-made.dat" "$native/media/kelmdata.dat" ||
    { echo "failed: the resource file made for the page differs from the native build's kelmdata.dat" >&2; exit 1; }

# --- The page --------------------------------------------------------------------
step "The page: index.html, its scripts, the game, its resource file and the generator in build-web/"
# The page's scripts, each a job of its own, in the order index.html runs them
# (the loader, written below, last; offline.js, which holds the version, after
# every other file is known).
page_scripts="bridge.js fit.js status.js sound.js controls.js"
for f in index.html $page_scripts; do cp "$root/src/platform/web/page/$f" "$out/"; done
cp "$out/game/kelm.js" "$out/game/kelm.wasm" "$out/"
cp "$allegro/lib/web/web_mixer_worklet.js" "$out/kelm-mixer.js"
rm -f "$out/kelmdata.dat"
# The loader knows each file's length and SHA-256, the resource file's and the
# instruments' own, and the instrument set's index alone (the set the game
# starts with).
python3 - "$out" "$native/patches.dat" "$root/src/platform/web/page/loader.js" "$native/media/kelmdata.dat" <<'PY'
import base64, hashlib, json, struct, sys
out, patches, loader, data = sys.argv[1:]
def described(data):
    return {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
files = {}
for name in ["kelm.js", "kelm.wasm", "kelm-data.js", "kelm-data.wasm", "kelm-instruments.js", "kelm-instruments.wasm"]:
    with open(f"{out}/{name}", "rb") as f:
        files[name] = described(f.read())
with open(patches, "rb") as f:
    whole = f.read()
# The index object, with its properties: the one named default_cfg.
count = struct.unpack(">I", whole[8:12])[0]
at, index = 12, None
for _ in range(count):
    start, name = at, None
    while whole[at:at + 4] == b"prop":
        kind, size = whole[at + 4:at + 8], struct.unpack(">I", whole[at + 8:at + 12])[0]
        if kind == b"NAME":
            name = whole[at + 12:at + 12 + size]
        at += 12 + size
    at += 12 + struct.unpack(">I", whole[at + 4:at + 8])[0]
    if name == b"default_cfg":
        index = whole[start:at]
assert index is not None, "no default_cfg in patches.dat"
alone = b"slh.ALL." + struct.pack(">I", 1) + index
with open(data, "rb") as f:
    made = described(f.read())
built = {"files": files, "data": made, "instruments": described(whole), "index": base64.b64encode(alone).decode()}
with open(loader) as f:
    text = f.read()
assert "/*@BUILT@*/ null" in text
with open(f"{out}/loader.js", "w") as f:
    f.write(text.replace("/*@BUILT@*/ null", json.dumps(built, sort_keys=True)))
PY
# Every file the page needs, for the release's zip and the offline copy.
# shellcheck disable=SC2086
printf '%s\n' index.html $page_scripts loader.js kelm.js kelm.wasm kelm-data.js kelm-data.wasm kelm-instruments.js \
    kelm-instruments.wasm kelm-mixer.js > "$out/files.txt"

# --- The offline copy and the app's manifest ---------------------------------------
# The icons from the game's own (the native build's kelm.ico), the manifest, and
# the service worker, which keeps exactly the files of files.txt under a cache
# named by a hash of their contents: a new build is a new cache, taken whole.
step "The offline copy: sw.js, manifest.webmanifest and the icons"
[ -f "$native/kelm.ico" ] || quietly "$out/game/icon.log" cmake --build "$native" --target windows-icon
python3 "$here/icons.py" "$native/kelm.ico" "$out" 192 512
cp "$root/src/platform/web/page/manifest.webmanifest" "$out/"
printf '%s\n' manifest.webmanifest icon-192.png icon-512.png >> "$out/files.txt"
# The version: a hash of every file's contents and of the two that are
# written with it (offline.js tells the worker the page's version; sw.js
# names its cache after it).
version=$( (cd "$out" && xargs sha256sum < files.txt
    cd "$root/src/platform/web/page" && sha256sum offline.js sw.js) | sha256sum | cut -c1-16)
sed -e "s/@KELM_VERSION@/$version/" "$root/src/platform/web/page/offline.js" > "$out/offline.js"
echo offline.js >> "$out/files.txt"
# Each file with its SHA-256, which the worker checks before it keeps a copy
# (sw.js itself, which holds them, with none).
files_list=$(cd "$out" && xargs sha256sum < files.txt | awk '{printf "%s[\"%s\", \"%s\"]", (NR > 1 ? ", " : ""), $2, $1}')
files_list="$files_list, [\"sw.js\", null]"
echo sw.js >> "$out/files.txt"
sed -e "s/@KELM_VERSION@/$version/" -e "s|/\*@KELM_FILES@\*/ \[\]|[$files_list]|" \
    "$root/src/platform/web/page/sw.js" > "$out/sw.js"
grep -q "^const VERSION = '$version';" "$out/sw.js" && grep -q "\"sw.js\", null\]\];" "$out/sw.js" &&
    grep -q "VERSION = '$version';" "$out/offline.js" ||
    { echo "failed: sw.js or offline.js has no version or no files" >&2; exit 1; }


while read -r f; do
    printf '   %-22s %9d bytes, %8d gzipped\n' "$f" "$(stat -c %s "$out/$f")" "$(gzip -9 -c "$out/$f" | wc -c)"
done < "$out/files.txt"
echo "Play it: python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web, then open http://127.0.0.1:8000/"
