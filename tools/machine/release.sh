#!/bin/sh
# Makes every artefact of the checked-out commit into dist/ (Debian 12, run as
# root), with their checksums:
#   tools/machine/release.sh
#
#   dist/kelm-<version>.tar.gz                the source (git archive)
#   dist/kelm_<version>_amd64.deb             the Debian package
#   dist/kelm-<version>-windows-x86_64.zip    the Windows zip (tools/machine/windows/build.sh)
#   dist/kelm-<version>-web.zip               the web page (tools/machine/web/build.sh)
#   dist/SHA256SUMS
#
# Every clone of one commit gives the same bytes, at any time, in any folder,
# under any umask, locale and time zone (tools/machine/test_release.sh tries
# it): every date is the commit's (SOURCE_DATE_EPOCH, which CPack, the
# compilers' tools and the archivers here take), no folder's path enters a
# program (-ffile-prefix-map), every archive lists its files in a fixed order
# with fixed owners, modes and dates whatever the umask gave the files, and
# every tool runs in one locale and in UTC.
# The checkout must be clean, since what is released is the commit. The builds
# start from nothing (build-release/, build-windows/game/, build-web/game/) but
# the Windows and web libraries, each built once and kept (see
# tools/machine/windows/build.sh and tools/machine/web/build.sh).
set -eu
# Messages, sorting and dates the same for everyone who releases.
LC_ALL=C.UTF-8
TZ=UTC
export LC_ALL TZ
unset LANG LANGUAGE
cd "$(dirname "$0")/../.."
root=$(pwd)
jobs=$(nproc)

if [ -n "$(git status --porcelain)" ]; then
    git status --short >&2
    echo "release: the checkout has changes (above); a release is of a commit: commit or stash them" >&2
    exit 1
fi
commit=$(git rev-parse HEAD)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^project(kelm VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
dist=$root/dist
native=$root/build-release
began=$(date +%s)
echo "Kelm $version, commit $commit, dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')"
rm -rf "$dist" "$native" "$root/build-windows/game"
mkdir -p "$dist"

# --- The source ----------------------------------------------------------------
echo "== The source tarball (seconds)"
# git archive dates every entry with the commit and names no owner; gzip -n
# leaves out its own name and date. Its modes come from its own umask setting
# (by default 002: every file group-writable), never the caller's: 022 gives
# rw-r--r-- files and rwxr-xr-x folders and programs.
git -c tar.umask=022 archive --format=tar --prefix="kelm-$version/" "$commit" | gzip -9n > "$dist/kelm-$version.tar.gz"

# --- The Debian package --------------------------------------------------------
echo "== The Debian package: the game, its resource file, instruments and icons, built from nothing (2 to 3 min)"
# The package's rules come with the tests' configuration, which asks for
# GoogleTest and a JSON library; libpng makes the icons, dpkg-dev the Depends line.
tools/machine/install-packages.sh cmake g++ make pkg-config liballegro4-dev libx11-dev libasound2-dev \
    libgtest-dev nlohmann-json3-dev libpng-dev dpkg-dev file zip
# Only what the package holds is built: installing does not build the rest.
cmake -S . -B "$native" -DKELM_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$root=." -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
nice -n 5 cmake --build "$native" -j"$jobs" --target kelm kelm-desktop-files windows-icon >"$native/release-build.log" 2>&1 ||
    { tail -n 40 "$native/release-build.log" >&2; exit 1; }
(cd "$native" && cpack -G DEB -B "$native/package" >"$native/cpack.log" 2>&1) ||
    { cat "$native/cpack.log" >&2; exit 1; }
cp "$native/package/kelm_${version}_amd64.deb" "$dist/"

# --- Windows -------------------------------------------------------------------
echo "== The Windows zip (tools/machine/windows/build.sh; about a minute with the library built before, 4 more without)"
tools/machine/windows/build.sh --native "$native"
cp "build-windows/kelm-$version-windows-x86_64.zip" "$dist/"

# --- The web build ---------------------------------------------------------------
echo "== The web page's zip (tools/machine/web/build.sh)"
rm -rf build-web/game
tools/machine/web/build.sh --native "$native"
stage=$root/build-release/web-stage/kelm-$version-web
rm -rf "$stage"
mkdir -p "$stage"
# The page's files only, as build.sh lists them (files.txt): build-web/ also
# holds the library's and the game's build folders.
(cd build-web && while read -r f; do
    mkdir -p "$stage/$(dirname "$f")"
    cp "$f" "$stage/$f"
done < files.txt)
tools/machine/pack-zip.sh "$dist/kelm-$version-web.zip" "$stage"

# --- Checksums -----------------------------------------------------------------
(cd "$dist" && LC_ALL=C sha256sum -- kelm* > SHA256SUMS)
echo "dist/, in $(($(date +%s) - began)) s:"
sed 's/^/   /' "$dist/SHA256SUMS"
