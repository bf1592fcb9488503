#!/bin/sh
# Installs what the build needs (Debian 12, run as root), then configures and
# builds into the given folder (default: build). Quick when nothing changed.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true

# The end-to-end tests run the game on a private X server (xvfb), drive it
# (xdotool), read its window back (imagemagick's import) and see the library's
# message box (x11-utils' xmessage, which the library itself starts).
packages="cmake g++ make pkg-config liballegro4-dev libx11-dev libgtest-dev xvfb xdotool imagemagick x11-utils"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq $missing >/dev/null
fi

cmake -S . -B "$build" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
