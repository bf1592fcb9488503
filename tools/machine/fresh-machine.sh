#!/bin/sh
# Runs one of the README's commands as a new user would: in a fresh, minimal
# Debian 12 root that has never seen the project, with no display and no sound
# card. The root is made with mmdebstrap from the machine's own Debian package
# sources, kept as a tarball outside the clone and remade when missing; each run
# unpacks a new copy, clones the committed checkout into it (what is not
# committed is not tried), runs the command there as root and throws the copy away.
#
#   tools/machine/fresh-machine.sh [--with PACKAGES] [--expect TEXT] COMMAND...
#
#   --with PACKAGES  comma-separated packages the root has besides the minimum,
#                    to mimic an image that ships them (e.g. libgtest-dev)
#   --expect TEXT    the command's output must hold TEXT as well as end with 0
#
# Needs root (it unpacks a root file system and mounts into it). The cache lives
# in $KELM_FRESH_CACHE, /var/cache/kelm-fresh by default.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
with=
expect=
while [ $# -gt 0 ]; do
    case $1 in
    --with) with=$2; shift 2 ;;
    --expect) expect=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "fresh-machine: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--with PACKAGES] [--expect TEXT] COMMAND..." >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "fresh-machine: must run as root" >&2; exit 2; }

"$top/tools/machine/install-packages.sh" mmdebstrap

cache=${KELM_FRESH_CACHE:-/var/cache/kelm-fresh}
mkdir -p "$cache"
work=$(mktemp -d "${TMPDIR:-/var/tmp}/kelm-fresh.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM

# The machine's own Debian entries, deb822 stanzas and one-line entries alike,
# for bookworm and its updates: the fresh root reaches the packages the same way
# this machine does, and nothing names a host here.
sources=$work/debian.sources
: >"$sources"
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*deb/ && /(^|\n)Suites:[^\n]*bookworm/' "$f" >>"$sources"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^deb[[:space:]].*[[:space:]]bookworm' "$f" >>"$sources" || true
done
[ -s "$sources" ] || { echo "fresh-machine: no Debian 12 entry in this machine's apt sources" >&2; exit 1; }

# One tarball per set of extra packages and per sources.
key=$( (cat "$sources"; echo "$with") | sha256sum | cut -c1-16)
tarball=$cache/bookworm-minbase${with:+-$(echo "$with" | tr ',' '-')}-$key.tar
if [ ! -s "$tarball" ]; then
    echo "Making a fresh Debian 12 root: $tarball"
    mmdebstrap --quiet --format=tar --variant=minbase ${with:+--include="$with"} \
        bookworm "$tarball.part" "$sources"
    mv "$tarball.part" "$tarball"
fi

root=$work/root
mkdir -p "$root"
tar -x -C "$root" -f "$tarball"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone --quiet --no-hardlinks "$top" "$root/root/kelm"

# Its own mount and process namespaces: every mount, and every process the
# command leaves behind, ends with it.
{
unshare --mount --pid --fork --propagation private sh -eu -c '
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/dev/shm"
    mount -t tmpfs tmpfs "$root/tmp"
    mount -t tmpfs tmpfs "$root/run"
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        sh -c "cd /root/kelm && exec \"\$@\"" sh "$@"
' sh "$root" "$@" </dev/null 2>&1 && echo 0 >"$work/status" || echo $? >"$work/status"
} | tee "$work/output"
status=$(cat "$work/status")
echo "fresh-machine: '$*' ended with status $status"
[ $status -eq 0 ] || exit $status
if [ -n "$expect" ] && ! grep -qF -- "$expect" "$work/output"; then
    echo "fresh-machine: the output does not hold: $expect" >&2
    exit 1
fi
