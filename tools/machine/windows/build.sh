#!/bin/sh
# Builds the game for 64-bit Windows and packs it for players (Debian 12, run
# as root): build-windows/kelm-<version>-windows-x86_64.zip holds kelm.exe,
# media/kelmdata.dat and patches.dat from the native build, and README.txt.
#
# The library comes from Debian's own source package of it, fetched through a
# private apt configuration whose deb-src entries are made from this machine's
# own apt sources (the system's configuration is left alone). The upstream
# tarball is checked against the package's .dsc, our patches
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

allegro_package=allegro4.4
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
    rm -rf "$work"
    mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/source"

    # Source entries made from the machine's own: the same archives, suites and
    # keys, of type deb-src.
    : > "$work/apt/sources.list"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$work/apt/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >> "$work/apt/sources.list"
    done
    aptc="-o Dir::Etc::SourceList=$work/apt/sources.list -o Dir::Etc::SourceParts=$work/apt/sources.list.d
          -o Dir::State::Lists=$work/apt/lists -o Dir::Cache=$work/apt/cache -o APT::Sandbox::User=root"
    # shellcheck disable=SC2086
    apt-get $aptc -qq update
    # The version with this upstream release (Debian puts an epoch before it).
    # shellcheck disable=SC2086
    full=$(apt-cache $aptc showsrc "$allegro_package" |
        sed -n "s/^Version: \(\([0-9]*:\)\?$allegro_version-.*\)/\1/p" | head -n 1)
    [ -n "$full" ] || { echo "no source of $allegro_package $allegro_version in the machine's archives" >&2; exit 1; }
    # Debian's own patch tarball is not needed and may be missing from a
    # mirror: apt then fails, but the .dsc and the upstream tarball are whole.
    # shellcheck disable=SC2086
    (cd "$work/source" && apt-get $aptc -qq source --download-only "$allegro_package=$full") ||
        echo "(apt-get source reported a failure; going on if the .dsc and the upstream tarball came)"
    dsc=$(ls "$work"/source/*.dsc)
    tarball=$work/source/${allegro_package}_$allegro_version.orig.tar.gz
    [ -f "$tarball" ] || { echo "no $tarball" >&2; exit 1; }
    want=$(sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" | awk -v f="$(basename "$tarball")" '$3 == f { print $1 }')
    got=$(sha256sum "$tarball" | cut -d' ' -f1)
    if [ -z "$want" ] || [ "$want" != "$got" ]; then
        echo "$tarball: SHA-256 $got, the .dsc says '$want'" >&2
        exit 1
    fi
    echo "Allegro $full: upstream tarball matches the .dsc's SHA-256"

    tar -xzf "$tarball" -C "$work"
    src=$work/allegro-$allegro_version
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
