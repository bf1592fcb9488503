#!/bin/sh
# Builds the game and its tests (installing what is missing) and runs every test.
# With --sanitize the same suite runs in a separate AddressSanitizer +
# UndefinedBehaviorSanitizer build.
set -eu
cd "$(dirname "$0")"
if [ "${1:-}" = "--sanitize" ]; then
    tools/setup.sh build-sanitize -DKELM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    cd build-sanitize
else
    tools/setup.sh build
    cd build
fi
ctest --output-on-failure -j"$(nproc)"
