#!/bin/sh
# Builds the game and its tests (installing what is missing), runs every test,
# then fuzzes the resource file checks and the instrument file checks for a
# minute each (tools/dev/fuzz/run.sh). With
# --sanitize the same suite runs in a separate AddressSanitizer +
# UndefinedBehaviorSanitizer build, without the fuzzing. Every build here
# treats a compiler warning as an error (KELM_WERROR): the tree is clean with
# gcc and with clang, and stays so.
set -eu
cd "$(dirname "$0")"
if [ "${1:-}" = "--sanitize" ]; then
    tools/machine/setup.sh build-sanitize -DKELM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKELM_WERROR=ON
    cd build-sanitize
else
    tools/machine/setup.sh build -DKELM_WERROR=ON
    cd build
fi
ctest --output-on-failure -j"$(nproc)"
# A minute of fuzzing each of the resource file and instrument file checks, in
# a clang build of its own (once: the fuzz targets run under the sanitizers
# already).
if [ "${1:-}" != "--sanitize" ]; then
    KELM_WERROR=ON ../tools/dev/fuzz/run.sh 60
fi
