#!/bin/sh
# Installs what the build needs (Debian 12, run as root), then configures and
# builds into the given folder (default: build). Quick when nothing changed.
# With --game, only what the game needs: its packages, and the game with its
# resource file and patch set; otherwise also the tests, the benchmarks, the
# icon and what the install and package tests run.
set -eu
cd "$(dirname "$0")/../.."
game_only=
if [ "${1:-}" = "--game" ]; then
    game_only=1
    shift
fi
build=${1:-build}
shift || true

# The game calls Xlib itself (libx11-dev), and ALSA's library, to keep its
# own complaints off standard error when there is no sound card (libasound2-dev).
# The end-to-end tests run it on a private X server (xvfb), drive it (xdotool),
# read its window back (imagemagick's import) and see the game's failure box
# (x11-utils' xmessage); a window manager (openbox) closes, minimises and
# unfocuses it as a player's desktop does, asked through wmctrl, and two that
# force a window to the whole screen (fluxbox, xfwm4) show that its picture
# stays whole. Node runs the web page's own logic (tests/web/) with its
# built-in test runner.
packages="cmake g++ make pkg-config liballegro4-dev libx11-dev libasound2-dev"
if [ -z "$game_only" ]; then
    packages="$packages libgtest-dev nlohmann-json3-dev libpng-dev xvfb xdotool imagemagick x11-utils openbox fluxbox xfwm4 wmctrl desktop-file-utils appstream lintian dpkg-dev file nodejs"
fi
# The fuzz build (tools/dev/fuzz/run.sh) needs clang and its libFuzzer runtime;
# a clang build (CI's, -DCMAKE_CXX_COMPILER=clang++-14) needs clang.
case " $* " in
*" -DKELM_FUZZ=ON "*) packages="$packages clang-14 libclang-rt-14-dev" ;;
*" -DCMAKE_CXX_COMPILER=clang++-14 "*) packages="$packages clang-14" ;;
esac
tools/machine/install-packages.sh $packages

# The game alone never looks for what only the tests, the benchmarks, the icon
# and the package need, so a machine that has some of those (GoogleTest, say)
# but not all still builds it. The same build folder serves both ways.
if [ -n "$game_only" ]; then
    cmake -S . -B "$build" -DKELM_TESTS=OFF "$@" >/dev/null
    cmake --build "$build" -j"$(nproc)" --target kelm
else
    cmake -S . -B "$build" -DKELM_TESTS=ON "$@" >/dev/null
    cmake --build "$build" -j"$(nproc)"
fi
