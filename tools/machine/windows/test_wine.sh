#!/bin/sh
# The Windows zip under Wine (Debian 12, run as root): makes the zip
# (tools/machine/windows/build.sh), unpacks it, makes a fresh Wine prefix under
# build-windows/, and runs kelm-wine-tests (tests/wine/), which starts the
# unpacked kelm.exe in a Wine virtual desktop on private X servers and holds it
# against the Linux game. Minutes, not seconds: CI runs it (.ci/run), the quick
# ./check.sh does not.
set -eu
cd "$(dirname "$0")/../../.."
root=$(pwd)

# icoutils: wrestool reads kelm.exe's icon and version back. The test program
# is configured with the suite, which asks for GoogleTest, a JSON library and libpng.
packages="wine wine64 unzip xvfb xdotool imagemagick x11-utils icoutils libgtest-dev nlohmann-json3-dev libpng-dev"
tools/machine/install-packages.sh $packages

tools/machine/windows/build.sh
# The test program, with the native game beside it (the Linux picture), in the
# build folder the suite uses: the build above left it set up for the game
# alone. Only the test program and what it starts are built, not the suite.
echo "The Wine test program and the native game it compares with (about 2 min the first time)"
cmake -S . -B build -DKELM_TESTS=ON >/dev/null
nice -n 5 cmake --build build -j"$(nproc)" --target kelm-wine-tests >build-windows/log/wine-tests.log 2>&1 ||
    { tail -n 40 build-windows/log/wine-tests.log >&2; exit 1; }

version=$(sed -n 's/^project(kelm VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$root/build-windows/wine-test
rm -rf "$work"
mkdir -p "$work"
unzip -q "build-windows/kelm-$version-windows-x86_64.zip" -d "$work"

# A prefix of its own, made without a display. No Mono or Gecko: the game
# needs neither, and Wine would otherwise offer to download them. Every
# program starts in the virtual desktop "Default", 800x600, where Wine itself
# places and focuses windows as a window manager would.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
DISPLAY='' wineboot -i >/dev/null 2>&1
DISPLAY='' wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
DISPLAY='' wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f >/dev/null 2>&1
wineserver -w

status=0
KELM_WINE_GAME_DIR="$work/kelm-$version" build/kelm-wine-tests || status=$?
wineserver -k 2>/dev/null || true
exit $status
