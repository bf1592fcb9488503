#!/bin/sh
# Installs what the build needs (Debian 12, run as root), then configures and
# builds into the given folder (default: build). Quick when nothing changed.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true

packages="cmake g++ make pkg-config liballegro4-dev libgtest-dev"
# The fuzz build (tools/fuzz/run.sh) needs clang and its libFuzzer runtime.
case " $* " in
*" -DKELM_FUZZ=ON "*) packages="$packages clang-14 libclang-rt-14-dev" ;;
esac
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
