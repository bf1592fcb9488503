#!/bin/sh
# Starts the game N times on a private Xvfb, each sent SIGTERM at a random
# moment in its first 50 ms, and counts how each ended: 143 (the game asked
# to end, or the process ended by the signal before its first instruction),
# the start-up failure's message, or anything else (an abort, a crash, a hang
# of more than 60 s), which it lists.
#   tools/dev/edge/term_starts.sh BUILD_DIR [N]
set -eu
build=$(cd "$1" && pwd)
n=${2:-200}
tmp=$(mktemp -d)
xvfb=
cleanup() {
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
while [ ! -s "$tmp/display" ]; do sleep 0.05; done
DISPLAY=:$(cat "$tmp/display")
export DISPLAY
mkdir "$tmp/game"
ln -s "$build/media" "$tmp/game/media"
cd "$tmp/game"
ended=0 refused=0 other=0
i=0
while [ $i -lt "$n" ]; do
    i=$((i + 1))
    moment=$(awk -v seed="$$$i" 'BEGIN { srand(seed); printf "%.4f", rand() * 0.05 }')
    "$build/kelm" >"$tmp/said" 2>&1 &
    game=$!
    sleep "$moment"
    kill -TERM "$game" 2>/dev/null || true
    waited=0
    while kill -0 "$game" 2>/dev/null && [ $waited -lt 600 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -KILL "$game" 2>/dev/null || true
    status=0
    wait "$game" || status=$?
    if [ $status -eq 143 ]; then
        ended=$((ended + 1))
    elif grep -q "initialization failed. sorry. bye." "$tmp/said"; then
        refused=$((refused + 1))
    else
        other=$((other + 1))
        echo "start $i, TERM at $moment s: status $status: $(grep -v '^ALSA' "$tmp/said" | head -3)"
    fi
done
echo "$n starts: $ended ended with 143, $refused with the start-up failure message, $other otherwise"
[ $other -eq 0 ]
