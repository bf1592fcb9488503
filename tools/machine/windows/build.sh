#!/bin/sh
# Builds the game for 64-bit Windows and packs it for players (Debian 12, run
# as root): build-windows/kelm-<version>-windows-x86_64.zip holds kelm.exe,
# media/kelmdata.dat and patches.dat from the native build, and README.txt.
#   tools/machine/windows/build.sh [--native BUILD_DIR]
#
# The resource file, the patch set and the icon are made by the native build's
# own tools: in build/ (as it is configured, else set up for the game alone by
# tools/machine/setup.sh --game), or in BUILD_DIR, a native build folder
# configured already.
#
# The library's source is Debian's own, checked (tools/machine/allegro-source.sh); our patches
# (tools/machine/windows/patches/, each says why) go on top, and the static library is
# built once per version, patch set and recipe, kept under build-windows/ or, when it
# exists, in $KELM_WINDOWS_CACHE (default /var/cache/kelm-windows), which
# outlives a fresh clone.
#
# The same commit gives the same zip, byte for byte: no build path in the
# program, no time in its header (CMakeLists.txt links it stripped), and every
# date in the zip the last commit's (SOURCE_DATE_EPOCH, when not set already).
#
# Each step says what it does and how long it usually takes on 2 cores, then
# how long it took; the tools' own output goes to build-windows/log/, and is
# shown when a step fails.
set -eu
cd "$(dirname "$0")/../../.."
root=$(pwd)
here=$root/tools/machine/windows
out=$root/build-windows
toolchain=$here/mingw-w64-x86_64.cmake
jobs=$(nproc)
native=
case "$*" in
"") ;;
"--native "*) native=$(realpath "$2") ;;
*) echo "usage: $0 [--native BUILD_DIR]" >&2; exit 2 ;;
esac

allegro_version=4.4.3.1
# How the library is configured: a change here is a new library in the cache.
allegro_options="-DCMAKE_BUILD_TYPE=Release -DSHARED=off -DWANT_EXAMPLES=off -DWANT_TOOLS=off -DWANT_TESTS=off
    -DWANT_DOCS=off -DWANT_ALLEGROGL=off -DWANT_LOADPNG=off -DWANT_LOGG=off -DWANT_JPGALLEG=off"
# -fcommon: the library's C defines some variables in several files, which GCC
# 10 and later refuse by default.
allegro_cflags=-fcommon

version=$(sed -n 's/^project(kelm VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
# A tarball made by git archive has no history, but every file carries the commit's date.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || stat -c %Y "$root/CMakeLists.txt")
fi
export SOURCE_DATE_EPOCH

mkdir -p "$out/log"
cache=${KELM_WINDOWS_CACHE:-/var/cache/kelm-windows}
[ -d "$cache" ] || cache=$out/cache
recipe=$( (cat "$here"/patches/*.patch "$toolchain"; echo "$allegro_options $allegro_cflags -ffile-prefix-map") |
    sha256sum | cut -c1-12)
allegro=$cache/allegro-$allegro_version-x86_64-$recipe

if [ -f "$allegro/lib/liballeg.a" ]; then steps=5; else steps=6; fi
step=0
began=$(date +%s)
step_began=$began
# One line as each step begins: what it does and how long it usually takes;
# and how long the step before took.
say() {
    took
    step=$((step + 1))
    echo "[$step/$steps] $*"
}
took() {
    now=$(date +%s)
    [ "$step" -eq 0 ] || echo "      took $((now - step_began)) s"
    step_began=$now
}
# A step's commands with their output in build-windows/log/NAME.log, shown when they fail.
quietly() {
    log=$out/log/$1.log
    shift
    "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "failed; the whole output: $log" >&2; exit 1; }
}

say "Packages: the cross compiler and zip (a few minutes when missing, else nothing)"
quietly packages "$root/tools/machine/install-packages.sh" cmake make patch zip g++-mingw-w64-x86-64 mingw-w64-tools

# A build/ configured already (by ./check.sh or ./play.sh) is used as it is:
# configuring it again for the game alone would take the tests out of it.
[ -n "$native" ] || [ ! -f "$root/build/CMakeCache.txt" ] || native=$root/build
if [ -z "$native" ]; then
    say "The native build in build/: the resource file, the music's instruments and the icon (1 to 2 min the first time)"
    native=$root/build
    quietly native "$root/tools/machine/setup.sh" --game build
else
    say "The native build in $native: the resource file, the music's instruments and the icon"
fi
quietly native-content cmake --build "$native" -j"$jobs" --target kelmdata patches windows-icon

# --- The library ---------------------------------------------------------------
if [ -f "$allegro/lib/liballeg.a" ]; then
    say "Allegro for Windows: built before, $allegro"
else
    work=$out/allegro
    say "Allegro's source: Debian's package, checked (seconds)"
    src=$("$root/tools/machine/allegro-source.sh" "$work" 2>"$out/log/allegro-source.log") ||
        { cat "$out/log/allegro-source.log" >&2; exit 1; }
    for p in "$here"/patches/*.patch; do
        patch -d "$src" -p1 --quiet < "$p"
    done
    say "Allegro for Windows: built once, then kept in $cache (2.5 to 4 min on 2 cores)"
    # shellcheck disable=SC2086
    quietly allegro-configure cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" $allegro_options \
        -DCMAKE_C_FLAGS="$allegro_cflags -ffile-prefix-map=$work=." \
        -DCMAKE_INSTALL_PREFIX="$allegro.part" -Wno-dev
    quietly allegro-build nice -n 5 cmake --build "$work/build" -j"$jobs"
    rm -rf "$allegro.part"
    quietly allegro-install cmake --install "$work/build"
    mv "$allegro.part" "$allegro"
    rm -rf "$work"
fi

# --- The game --------------------------------------------------------------------
say "kelm.exe: the game, with its icon and version (under a minute)"
quietly game-configure cmake -S "$root" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$root=." \
    -DKELM_WINDOWS_ALLEGRO="$allegro" -DKELM_WINDOWS_ICON="$native/kelm.ico"
quietly game-build nice -n 5 cmake --build "$out/game" -j"$jobs" --target kelm

# --- The zip ---------------------------------------------------------------------
say "The zip"
name=kelm-$version
zip=$out/$name-windows-x86_64.zip
stage=$out/stage
rm -rf "$stage"
mkdir -p "$stage/$name/media"
cp "$out/game/kelm.exe" "$stage/$name/"
cp "$native/media/kelmdata.dat" "$stage/$name/media/"
cp "$native/patches.dat" "$stage/$name/"
# Notepad and the rest of Windows read CR LF line ends.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$here/README.txt" > "$stage/$name/README.txt"
"$root/tools/machine/pack-zip.sh" "$zip" "$stage/$name"
rm -rf "$stage"
took
echo "$zip: $(stat -c %s "$zip") bytes; the whole build took $(($(date +%s) - began)) s"
