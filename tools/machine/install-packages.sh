#!/bin/sh
# Installs those of the given Debian packages that are not installed yet (as
# root, with apt-get), waiting for another apt-get to finish rather than failing.
#   tools/machine/install-packages.sh PACKAGE...
set -eu
missing=""
for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    # Two of the project's own installs (a build and a test started side by
    # side) take turns; dpkg's lock is waited for by apt itself, but the package
    # lists' lock is not, so an update that finds another apt-get holding it
    # tries again, for up to 15 minutes.
    exec 9>/var/cache/apt/kelm-install-packages.lock
    flock 9
    tries=0
    until apt-get -o DPkg::Lock::Timeout=900 update -qq; do
        tries=$((tries + 1))
        [ "$tries" -lt 180 ] || { echo "install-packages: the package lists stayed locked" >&2; exit 1; }
        sleep 5
    done
    apt-get -o DPkg::Lock::Timeout=900 install -y -qq $missing >/dev/null
fi
