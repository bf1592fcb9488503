#!/bin/sh
# Builds the game (installing what is missing) and starts it.
set -eu
cd "$(dirname "$0")"
tools/setup.sh build
exec build/kelm
