# Shared by the packaging tests: sourced with the build folder as $1.
set -eu

. "$1/packaging/build-info.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A fresh temporary folder in $tmp, removed with the games and the Xvfb the test
# started when the test ends, however it ends. A game still running is killed
# outright: after a failed start-up the library's own handler of SIGTERM can hang.
# Xvfb gets SIGTERM, so it removes its lock file.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kelm-test.XXXXXX")
games=
xvfb=
cleanup() {
    for pid in $games; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# How long a test waits for what it expects (a window, a file, the end of the
# game): a deadline, checked often, long enough for a busy 2-core machine.
patience=60
# in_time START: whether fewer than $patience seconds have passed since START,
# a time from $(date +%s).
in_time() {
    [ $(($(date +%s) - $1)) -lt "$patience" ]
}

# cmake --install into a prefix of its own under $tmp; sets $prefix.
install_into() {
    prefix=$tmp/$1
    "$cmake" --install "$build_dir" --prefix "$prefix" >"$tmp/install-$1.log" ||
        fail "cmake --install: $(cat "$tmp/install-$1.log")"
}

# A display to play on: the caller's, or a private Xvfb when there is none.
need_display() {
    if [ -n "${DISPLAY:-}" ]; then
        return
    fi
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
    xvfb=$!
    start=$(date +%s)
    while [ ! -s "$tmp/display" ]; do
        in_time "$start" || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
        sleep 0.1
    done
    DISPLAY=:$(cat "$tmp/display")
    export DISPLAY
}

# Holds a key for a few ticks of the game, which reads keys as levels 60 times a second.
press() {
    xdotool keydown "$1"
    sleep 0.25
    xdotool keyup "$1"
}
