#!/bin/sh
# Fetches the source of the Allegro library the game is built on (Debian 12, run
# as root) and unpacks it, checked, into a folder of its own; prints that
# folder's path. For the builds that make the library themselves (Windows, web).
#   tools/machine/allegro-source.sh WORK_DIR
#
# It comes from Debian's own source package of the library, fetched through a
# private apt configuration whose deb-src entries are made from this machine's
# own apt sources (the system's configuration is left alone). The .dsc and the
# upstream tarball are checked against the SHA-256 sums of the archive's signed
# index as they arrive, and the tarball against the .dsc before it is unpacked.
set -eu
work=$1
allegro_package=allegro4.4
allegro_version=4.4.3.1

rm -rf "$work"
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/source"

# Source entries made from the machine's own: the same archives, suites and
# keys, of type deb-src.
: > "$work/apt/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$work/apt/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >> "$work/apt/sources.list"
done
aptc="-o Dir::Etc::SourceList=$work/apt/sources.list -o Dir::Etc::SourceParts=$work/apt/sources.list.d
      -o Dir::State::Lists=$work/apt/lists -o Dir::Cache=$work/apt/cache -o APT::Sandbox::User=root"
# shellcheck disable=SC2086
apt-get $aptc -qq update >&2
# The version with this upstream release (Debian puts an epoch before it).
# shellcheck disable=SC2086
full=$(apt-cache $aptc showsrc "$allegro_package" |
    sed -n "s/^Version: \(\([0-9]*:\)\?$allegro_version-.*\)/\1/p" | head -n 1)
[ -n "$full" ] || { echo "no source of $allegro_package $allegro_version in the machine's archives" >&2; exit 1; }
# Only the .dsc and the upstream tarball: Debian's own patch tarball is not
# needed, and some mirrors lack it. apt prints each file's address and the
# SHA-256 the archive's signed index gives it; apt's own downloader (with the
# machine's proxy settings) fetches the two and checks those sums.
# shellcheck disable=SC2086
uris=$(apt-get $aptc -qq --print-uris source "$allegro_package=$full")
for suffix in .dsc .orig.tar.gz; do
    line=$(echo "$uris" | awk -v s="$suffix" 'substr($2, length($2) - length(s) + 1) == s')
    [ -n "$line" ] || { echo "apt names no $suffix file of $allegro_package $full" >&2; exit 1; }
    set -- $line
    # shellcheck disable=SC2086
    /usr/lib/apt/apt-helper $aptc -qq download-file "$(echo "$1" | tr -d "'")" "$work/source/$2" "$4" >&2
done
dsc=$(ls "$work"/source/*.dsc)
tarball=$work/source/${allegro_package}_$allegro_version.orig.tar.gz
[ -f "$tarball" ] || { echo "no $tarball" >&2; exit 1; }
want=$(sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" | awk -v f="$(basename "$tarball")" '$3 == f { print $1 }')
got=$(sha256sum "$tarball" | cut -d' ' -f1)
if [ -z "$want" ] || [ "$want" != "$got" ]; then
    echo "$tarball: SHA-256 $got, the .dsc says '$want'" >&2
    exit 1
fi
echo "Allegro $full: upstream tarball matches the .dsc's SHA-256" >&2
tar -xzf "$tarball" -C "$work"
echo "$work/allegro-$allegro_version"
