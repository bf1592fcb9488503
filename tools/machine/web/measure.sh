#!/bin/sh
# The web build's figures for docs/measurements.md (Debian 12, run as root):
#   tools/machine/web/measure.sh [ROUNDS]
# the download's size (as served, and gzipped as a server that compresses
# sends it), the time from the start of a page load to the dialog in headless
# Chromium, and the game's time per frame and from the answer key to the
# first frame of play in the page against the Linux game's on the same machine. Each round plays the Linux game (on a private X
# server, with measure/frame_clock.c noting its frames) and the page,
# one after the other, so that both meet the same load; the figures are the
# medians over the rounds (3 by default).
set -eu
cd "$(dirname "$0")/../../.."
root=$(pwd)
here=$root/tools/machine/web
rounds=${1:-3}
# Loads of each kind a round (the page load to the dialog, plain, throttled and
# offline): 5 over the rounds at least.
loads=$(( (5 + rounds - 1) / rounds ))

"$here/build.sh" >/dev/null
"$root/tools/machine/install-packages.sh" xvfb xdotool gcc libc6-dev
. "$here/browser.sh" >/dev/null

echo "Download (bytes as built / gzip -9; * what the dialog waits for):"
total=0
total_gz=0
first_gz=0
while read -r f; do
    size=$(stat -c %s "build-web/$f")
    gz=$(gzip -9 -c "build-web/$f" | wc -c)
    case "$f" in
    index.html|bridge.js|fit.js|status.js|sound.js|controls.js|offline.js|loader.js|kelm.js|kelm.wasm|kelm-data.js|kelm-data.wasm)
        mark="*"; first_gz=$((first_gz + gz)) ;;
    *) mark=" " ;;
    esac
    printf '  %s %-22s %9d %9d\n' "$mark" "$f" "$size" "$gz"
    total=$((total + size))
    total_gz=$((total_gz + gz))
done < build-web/files.txt
printf '    %-22s %9d %9d\n' "all" "$total" "$total_gz"
printf '    %-22s %9s %9d\n' "before the dialog" "" "$first_gz"

cmake --build build --target kelm kelm-sim >/dev/null
(cd build && echo "answer 4
save $work/dialog.pcx" | ./kelm-sim >/dev/null)
cc -O2 -shared -fPIC -o "$work/frame_clock.so" "$here/measure/frame_clock.c" -ldl

# Served gzipped, as a web host serves it (test/serve.js), and isolated from
# other sites (--isolated: the headers that give the page's clock 5 µs steps
# instead of 100, finer than a frame's work).
node "$here/test/serve.js" "$root/build-web" --isolated >"$work/serve.log" 2>&1 &
pids="$pids $!"
tries=0
until grep -q '^port ' "$work/serve.log"; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || { cat "$work/serve.log" >&2; exit 1; }
    sleep 0.1
done
served_url="http://127.0.0.1:$(sed -n 's/^port //p' "$work/serve.log")/"

# The Linux game: the dialog answered with 4, then untouched play; the frame
# times of the seconds after the first, as in the page.
play_seconds=6
native_round() {
    # A display of its own, whose number the X server picks and says (-displayfd)
    # once it takes connections: none taken by another run on the machine.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display-$1.txt" >/dev/null 2>&1 &
    xvfb=$!
    pids="$pids $xvfb"
    tries=0
    until [ -s "$work/display-$1.txt" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || { echo "the X server did not start" >&2; exit 1; }
        sleep 0.1
    done
    display=:$(head -n 1 "$work/display-$1.txt")
    tries=0
    until DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || { echo "the X server $display did not start" >&2; exit 1; }
        sleep 0.1
    done
    (cd build && DISPLAY=$display KELM_FRAME_CLOCK="$work/native-$1.txt" LD_PRELOAD="$work/frame_clock.so" \
        ./kelm >/dev/null 2>&1) &
    game=$!
    window=$(DISPLAY=$display timeout 60 xdotool search --sync --onlyvisible --name '^kelm$' | head -n 1)
    DISPLAY=$display xdotool windowfocus --sync "$window"
    date +%s.%N > "$work/answer-$1.txt"
    DISPLAY=$display xdotool keydown 4 sleep 0.2 keyup 4
    sleep $((play_seconds + 1))
    DISPLAY=$display xdotool keydown Escape sleep 0.2 keyup Escape
    wait "$game"
    kill "$xvfb"
    node -e '
        const t = require("fs").readFileSync(process.argv[1], "utf8").trim().split("\n").map(Number);
        const answer = Number(require("fs").readFileSync(process.argv[2], "utf8"));
        const play = t.filter((s) => s > t[t.length - 1] - '"$play_seconds"');
        const d = play.slice(1).map((s, i) => (s - play[i]) * 1000).sort((a, b) => a - b);
        const startMs = (t.find((s) => s > answer) - answer) * 1000;
        const frameMeanMs = d.reduce((a, b) => a + b, 0) / d.length;
        console.log(JSON.stringify({ frames: play.length, frameMs: d[Math.floor(d.length / 2)], frameMeanMs, startMs }));
    ' "$work/native-$1.txt" "$work/answer-$1.txt"
}

i=1
while [ "$i" -le "$rounds" ]; do
    native_round "$i" >"$work/native-$i.json"
    (cd "$here/test" && node measure.js --url "$served_url" --folder "$root/build-web" --refs "$work" --loads "$loads" --isolated \
        --play-seconds "$play_seconds") >"$work/web-$i.json"
    echo "Round $i: Linux $(cat "$work/native-$i.json"), page $(cat "$work/web-$i.json")"
    i=$((i + 1))
done

node -e '
    const fs = require("fs");
    const dir = process.argv[1], rounds = Number(process.argv[2]);
    const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
    const native = [], page = [], nativeMean = [], pageMean = [], dialog = [], mobile = [], wire = [], offline = [], nativeStart = [], pageStart = [], early = [], fps4x = [], step = [];
    for (let i = 1; i <= rounds; i++) {
        const linux = JSON.parse(fs.readFileSync(`${dir}/native-${i}.json`));
        native.push(linux.frameMs);
        nativeMean.push(linux.frameMeanMs);
        nativeStart.push(linux.startMs);
        const web = JSON.parse(fs.readFileSync(`${dir}/web-${i}.json`));
        page.push(web.frameMs);
        pageMean.push(web.frameMeanMs);
        pageStart.push(web.startMs);
        early.push(web.earlyStartMs);
        fps4x.push(web.fps4x);
        step.push(web.clockStepMs);
        dialog.push(...web.dialogMs);
        mobile.push(...web.mobileMs);
        wire.push(...web.mobileWireBytes);
        offline.push(...web.offlineMs);
    }
    const ms = (v) => v.toFixed(2);
    const range = (v) => `median ${Math.round(median(v))} ms (${Math.round(Math.min(...v))}-${Math.round(Math.max(...v))}, ${v.length} loads)`;
    console.log(`Page load to dialog: ${range(dialog)}`);
    console.log(`Page load to dialog, mobile throttling (150 ms, 1.6 Mbit/s, CPU 4x): ${range(mobile)}`);
    console.log(`On the wire before it (counted by the browser, headers included): median ${median(wire)} bytes ` +
        `(${Math.min(...wire)}-${Math.max(...wire)})`);
    console.log(`Page load to dialog, a second visit offline (the offline copy): ${range(offline)}`);
    const us = (v) => `${Math.round(v * 1000)} µs`;
    console.log(`Time per frame, the median of each round: Linux ${us(median(native))}, page ${us(median(page))}, ` +
        `ratio ${(median(page) / median(native)).toFixed(2)} (medians of ${rounds} rounds; ` +
        `the clock of the page steps by ${us(Math.max(...step))})`);
    console.log(`Time per frame, the mean of each round: Linux ${us(median(nativeMean))}, page ${us(median(pageMean))}, ` +
        `ratio ${(median(pageMean) / median(nativeMean)).toFixed(2)}`);
    console.log(`Frames a second in play with the CPU 4x slower: median ${median(fps4x).toFixed(1)}`);
    console.log(`Answer key to the first frame of play: Linux ${Math.round(median(nativeStart))} ms, ` +
        `page ${Math.round(median(pageStart))} ms with the instruments in, ` +
        `${Math.round(median(early))} ms before them (CPU 4x)`);
' "$work" "$rounds"
