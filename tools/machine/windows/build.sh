#!/bin/sh
# Builds the game for 64-bit Windows and packs it for players (Debian 12, run
# as root): build-windows/kelm-<version>-windows-x86_64.zip holds kelm.exe,
# media/kelmdata.dat and patches.dat from the native build, and README.txt.
#
# The library's source is Debian's own, checked (tools/machine/allegro-source.sh); our patches
# (tools/machine/windows/patches/, each says why) go on top, and the static library is
# built once per version and patch set, kept under build-windows/ or, when it
# exists, in $KELM_WINDOWS_CACHE (default /var/cache/kelm-windows), which
# outlives a fresh clone.
set -eu
cd "$(dirname "$0")/../../.."
root=$(pwd)
here=$root/tools/machine/windows
out=$root/build-windows
toolchain=$here/mingw-w64-x86_64.cmake
jobs=$(nproc)

allegro_version=4.4.3.1

packages="cmake make patch zip g++-mingw-w64-x86-64 mingw-w64-tools"
"$root/tools/machine/install-packages.sh" $packages

# The resource file and the patch set are made by the native build's own tools.
"$root/tools/machine/setup.sh" --game build
version=$(sed -n 's/^project(kelm VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }

mkdir -p "$out"
cache=${KELM_WINDOWS_CACHE:-/var/cache/kelm-windows}
[ -d "$cache" ] || cache=$out/cache
patch_set=$(cat "$here"/patches/*.patch "$toolchain" | sha256sum | cut -c1-12)
allegro=$cache/allegro-$allegro_version-x86_64-$patch_set

# --- The library ---------------------------------------------------------------
if [ ! -f "$allegro/lib/liballeg.a" ]; then
    work=$out/allegro
    src=$("$root/tools/machine/allegro-source.sh" "$work")
    for p in "$here"/patches/*.patch; do
        patch -d "$src" -p1 --quiet < "$p"
    done
    # -fcommon: the library's C defines some variables in several files, which
    # GCC 10 and later refuse by default.
    start=$(date +%s)
    cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS=-fcommon -DSHARED=off -DWANT_EXAMPLES=off -DWANT_TOOLS=off -DWANT_TESTS=off \
        -DWANT_DOCS=off -DWANT_ALLEGROGL=off -DWANT_LOADPNG=off -DWANT_LOGG=off -DWANT_JPGALLEG=off \
        -DCMAKE_INSTALL_PREFIX="$allegro.part" -Wno-dev >/dev/null
    # The library's own warnings are many; its log is kept only when it fails.
    nice -n 5 cmake --build "$work/build" -j"$jobs" >"$work/build.log" 2>&1 ||
        { tail -n 40 "$work/build.log" >&2; echo "Allegro's build failed: $work/build.log" >&2; exit 1; }
    rm -rf "$allegro.part"
    cmake --install "$work/build" >/dev/null
    mv "$allegro.part" "$allegro"
    echo "Allegro for Windows built in $(($(date +%s) - start)) s: $allegro"
    rm -rf "$work"
fi

# --- The game --------------------------------------------------------------------
start=$(date +%s)
cmake -S "$root" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DKELM_WINDOWS_ALLEGRO="$allegro" >/dev/null
nice -n 5 cmake --build "$out/game" -j"$jobs" --target kelm
echo "kelm.exe built in $(($(date +%s) - start)) s"

# --- The zip ---------------------------------------------------------------------
name=kelm-$version
zip=$out/$name-windows-x86_64.zip
stage=$out/stage
rm -rf "$stage" "$zip"
mkdir -p "$stage/$name/media"
cp "$out/game/kelm.exe" "$stage/$name/"
x86_64-w64-mingw32-strip "$stage/$name/kelm.exe"
cp "$root/build/media/kelmdata.dat" "$stage/$name/media/"
cp "$root/build/patches.dat" "$stage/$name/"
# Notepad and the rest of Windows read CR LF line ends.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$here/README.txt" > "$stage/$name/README.txt"
(cd "$stage" && zip -q -X -r "$zip" "$name")
rm -rf "$stage"
echo "$zip: $(stat -c %s "$zip") bytes"
