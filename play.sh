#!/bin/sh
# Builds the game alone (installing what is missing) and starts it in the build
# folder, where its resource file and the music's instruments are made.
set -eu
cd "$(dirname "$0")"
tools/machine/setup.sh --game build
cd build
exec ./kelm
