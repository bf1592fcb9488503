# What the browser test and the measurements share, sourced by test.sh and
# measure.sh after they have set root and here: the browsers, Node and the test's
# npm packages, a scratch folder that goes at exit with every process started
# for it, and web servers on 127.0.0.1.

echo "== Packages: Chromium, Firefox, WebKitGTK's driver and a virtual display, Node.js and npm"
# webkit2gtk-driver brings WebKitWebDriver and, with libwebkit2gtk-4.1-0,
# the MiniBrowser it drives; Xvfb is the display that browser draws on.
"$root/tools/machine/install-packages.sh" chromium firefox-esr webkit2gtk-driver xvfb nodejs
command -v npm >/dev/null || "$root/tools/machine/install-packages.sh" npm
echo "== The test's packages (npm ci: puppeteer-core, as its package-lock.json pins it)"
(cd "$here/test" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Serves a folder with Python's http.server on a port the system picks; sets
# served_url.
serve() {
    log=$work/server-$(basename "$1").log
    # Made here, not by the server's redirection: on a loaded machine the
    # first look can come before the server's shell has opened it.
    : > "$log"
    python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$1" >"$log" 2>&1 &
    pids="$pids $!"
    port=""
    tries=0
    while [ -z "$port" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || { cat "$log" >&2; echo "the server for $1 did not start" >&2; exit 1; }
        [ "$tries" -eq 1 ] || sleep 0.1
        port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$log")
    done
    served_url="http://127.0.0.1:$port/"
}
