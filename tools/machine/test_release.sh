#!/bin/sh
# The release is the same bytes from every clone of a commit (Debian 12, run as
# root): clones the committed HEAD twice, into folders of different names and
# depths, runs tools/machine/release.sh in each, and compares SHA256SUMS and
# every artefact. The second is cloned and released as another account would:
# under umask 077 (its files and folders private), in another locale (Turkish,
# whose i and I trip up case changes), in a time zone 14 hours ahead of UTC
# and with the clock a year and a day ahead (faketime).
# Nothing is shared between the two but the libraries' caches
# (/var/cache/kelm-windows, /var/cache/kelm-web). Run by CI (.ci/run), not by
# ./check.sh: two whole release builds take minutes.
#   tools/machine/test_release.sh [WORK_DIR]
# The clones are removed when the artefacts agree, kept to look into when not.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/machine/install-packages.sh" faketime unzip locales tzdata
work=${1:-$(mktemp -d /tmp/kelm-release-test.XXXXXX)}
mkdir -p "$work" /var/cache/kelm-windows /var/cache/kelm-web
commit=$(git -C "$root" rev-parse HEAD)
[ -z "$(git -C "$root" status --porcelain)" ] ||
    echo "(the checkout has changes: only the commit $commit is tried)"

one=$work/one/kelm
two=$work/the/second/clone
clone() {
    rm -rf "$1"
    git clone --quiet --no-hardlinks "$root" "$1"
    git -C "$1" checkout --quiet --detach "$commit"
}
clone "$one"
(umask 077 && clone "$two")

# The second release's locale, made into a folder of the test's own (the
# machine's own list of locales is left alone).
locales=$work/locales
mkdir -p "$locales"
localedef -i tr_TR -f UTF-8 "$locales/tr_TR.UTF-8" 2>/dev/null ||
    [ -d "$locales/tr_TR.UTF-8" ] || { echo "FAIL: no Turkish locale could be made" >&2; exit 1; }

start=$(date +%s)
echo "== The first release, in $one"
"$one/tools/machine/release.sh"
first=$(($(date +%s) - start))
echo "== The second release, in $two, under umask 077, in Turkish, at UTC+14, a year and a day later by the clock"
(umask 077 && LOCPATH=$locales LANG=tr_TR.UTF-8 LC_ALL=tr_TR.UTF-8 TZ=Pacific/Kiritimati \
    faketime -f '+366d' "$two/tools/machine/release.sh")
second=$(($(date +%s) - start - first))
echo "The two releases took $first s and $second s"

status=0
# Every artefact is there to compare.
expected="kelm-*.tar.gz kelm_*_amd64.deb kelm-*-windows-x86_64.zip kelm-*-web.zip"
for pattern in $expected; do
    # shellcheck disable=SC2086
    ls "$one"/dist/$pattern >/dev/null 2>&1 || { echo "FAIL: the release holds no $pattern" >&2; status=1; }
done
# The source tarball's and the package's modes are a player's, not the umask's
# nor git's default (group-writable): folders and programs rwxr-xr-x, other
# files rw-r--r--, links as they are.
for listing in "tar -tvzf $two/dist/kelm-*.tar.gz" "dpkg-deb -c $two/dist/kelm_*_amd64.deb"; do
    # shellcheck disable=SC2086
    modes=$($listing | awk '$1 !~ /^l/ { print $1 }' | sort -u | tr '\n' ' ')
    [ "$modes" = "-rw-r--r-- -rwxr-xr-x drwxr-xr-x " ] ||
        { echo "FAIL: modes in ${listing##* }: $modes" >&2; status=1; }
done
# The content the build generates, before it is packed: where a difference
# starts, if there is one.
for file in media/kelmdata.dat patches.dat kelm.ico packaging/icons/16x16/kelm.png packaging/icons/256x256/kelm.png; do
    cmp -s "$one/build-release/$file" "$two/build-release/$file" ||
        { echo "FAIL: the generated $file differs" >&2; status=1; }
done
if ! cmp -s "$one/dist/SHA256SUMS" "$two/dist/SHA256SUMS"; then
    echo "FAIL: the checksums differ:" >&2
    diff "$one/dist/SHA256SUMS" "$two/dist/SHA256SUMS" >&2 || true
    status=1
fi
names_one=$(cd "$one/dist" && ls)
names_two=$(cd "$two/dist" && ls)
if [ "$names_one" != "$names_two" ]; then
    echo "FAIL: the releases hold different files: $names_one | $names_two" >&2
    status=1
fi
for name in $names_one; do
    a=$one/dist/$name
    b=$two/dist/$name
    [ -f "$b" ] || continue
    if cmp -s "$a" "$b"; then
        echo "same: $name"
        continue
    fi
    status=1
    echo "FAIL: $name differs" >&2
    # Where it differs, as far as the archive's own listing tells.
    case $name in
    *.deb) list="dpkg-deb -c" ;;
    *.zip) list="zipinfo -l" ;;
    *.tar.gz) list="tar -tvzf" ;;
    *) list= ;;
    esac
    if [ -n "$list" ]; then
        $list "$a" >"$work/listing-one" 2>&1 || true
        $list "$b" >"$work/listing-two" 2>&1 || true
        diff "$work/listing-one" "$work/listing-two" >&2 || true
    fi
done
if [ $status -eq 0 ]; then
    echo "The two releases are the same bytes: $(wc -l < "$one/dist/SHA256SUMS") artefacts"
    rm -rf "$work"
else
    echo "The clones are kept in $work" >&2
fi
exit $status
