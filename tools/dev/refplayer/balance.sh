#!/bin/sh
# The balance table of docs/measurements.md: how long the reference player lasts on each
# answer, 10 of its seeds each, and a player who does nothing, on the resource file
# of the build folder (default: build).
#   tools/dev/refplayer/balance.sh [BUILD_DIR] [--games]
set -e
build=${1:-build}
[ $# -gt 0 ] && shift
cmake --build "$build" --target kelm-refplayer >/dev/null
cd "$build"
exec ./kelm-refplayer --seeds 10 "$@"
