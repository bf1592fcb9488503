#!/bin/sh
# The Debian package: named kelm_<version>_amd64.deb, depending on the library's
# runtime that the program links (never its development package), holding exactly
# what cmake --install puts in place, and with no error from lintian. Packed
# under umask 077 it is the same bytes as under 022, and installed it starts
# for a player who is not the one who packed it.
# Usage: test_package.sh BUILD_DIR
. "$(dirname "$0")/common.sh" "$1"

# pack UMASK: the package, packed under that umask, into $tmp/out-UMASK.
pack() {
    (umask "$1" && "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$tmp/out-$1") \
        >"$tmp/cpack-$1.log" 2>&1 || fail "cpack under umask $1: $(cat "$tmp/cpack-$1.log")"
    [ -f "$tmp/out-$1/kelm_${version}_amd64.deb" ] || fail "no kelm_${version}_amd64.deb; cpack made: $(ls "$tmp/out-$1")"
}
# One date for both, as a release gives its packages the commit's.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(date +%s)}
export SOURCE_DATE_EPOCH
pack 022
pack 077
deb=$tmp/out-022/kelm_${version}_amd64.deb
private_deb=$tmp/out-077/kelm_${version}_amd64.deb
cmp "$deb" "$private_deb" || fail "packed under umask 077 the package is other bytes than under 022"
# Every folder rwxr-xr-x, every file rw-r--r-- or rwxr-xr-x.
modes=$(dpkg-deb -c "$private_deb" | awk '$1 !~ /^l/ { print $1 }' | sort -u | tr '\n' ' ')
[ "$modes" = "-rw-r--r-- -rwxr-xr-x drwxr-xr-x " ] || fail "the package's modes under umask 077: $modes"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | grep -q 'liballegro4\.4 ' || fail "the package does not depend on the library's runtime"
echo "$depends" | grep -q -- '-dev' && fail "the package depends on a development package"

# Every file and link, no folders: the package's and an install's into /usr.
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort >"$tmp/package.list"
install_into stage
(cd "$prefix" && find . ! -type d | sed 's|^\.|/usr|' | sort) >"$tmp/install.list"
diff -u "$tmp/install.list" "$tmp/package.list" || fail "the package does not hold what the install puts in place"

# cmake --install under umask 077 makes its folders rwxr-xr-x too.
(umask 077 && install_into private)
closed=$(find "$tmp/private" -type d ! -perm 755)
[ -z "$closed" ] || fail "installed under umask 077, folders not rwxr-xr-x: $closed"

# Warnings are printed for the reader; an error, or lintian failing to run, fails.
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
cat "$tmp/lintian.log"
[ $status -eq 0 ] || fail "lintian: status $status"

# Unpacked as dpkg installs it, with the modes it holds, the package packed
# under umask 077 starts for a player who is not root and is let in nowhere
# but its own home: the dialog answered, Esc, status 0. (Packed with the
# umask's folders, /usr/lib/games/kelm was rwx------: the launcher found no
# program and the game never started.)
player=nobody
id "$player" >/dev/null 2>&1 || fail "no user $player to play as"
chmod 755 "$tmp"
dpkg -x "$private_deb" "$tmp/root"
player_home=$tmp/player
mkdir -p "$player_home"
chown "$player" "$player_home"
need_display
runuser -u "$player" -- env HOME="$player_home" DISPLAY="$DISPLAY" "$tmp/root/usr/games/kelm" \
    >"$tmp/player.log" 2>&1 &
game=$!
games="$games $game"
win=$(timeout "$patience" xdotool search --sync --onlyvisible --name '^kelm$' | head -n 1) || true
[ -n "$win" ] || fail "the game did not start for $player: $(cat "$tmp/player.log")"
xdotool windowfocus --sync "$win"
start=$(date +%s)
while kill -0 "$game" 2>/dev/null; do
    in_time "$start" || fail "the game did not end on 4 then Esc: $(cat "$tmp/player.log")"
    press 4
    press Escape
done
status=0
wait "$game" || status=$?
[ $status -eq 0 ] || fail "played by $player: exit status $status: $(cat "$tmp/player.log")"
[ -e "$player_home/.local/share/kelm/media/kelmdata.dat" ] ||
    fail "the game's folder was not made in $player's home"
