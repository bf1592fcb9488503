#!/bin/sh
# The launcher's link to the installed resource file, whatever stands at its
# place in the player's folder: nothing, the right link, a link to anything else
# (a file, a folder, nothing at all) is made the right link and the game runs;
# a file or folder of the player's own is left alone, and the launcher says so,
# naming it, with status 1, planting nothing anywhere. The same for the media
# folder the link is in: a link there is replaced by a folder, never written
# through, and a file there is the player's. No display: the program the
# launcher starts is a stand-in that tells where it was started.
# Usage: test_launcher.sh BUILD_DIR
. "$(dirname "$0")/common.sh" "$1"

root=$tmp/p
mkdir -p "$root/$games_dir" "$root/$program_dir" "$root/$data_dir"
cp "$build_dir/packaging/kelm" "$root/$games_dir/kelm"
printf '#!/bin/sh\npwd > "%s"\n' "$tmp/started" >"$root/$program_dir/kelm"
chmod +x "$root/$games_dir/kelm" "$root/$program_dir/kelm"
data=$(readlink -f "$root/$data_dir")/kelmdata.dat
echo installed >"$data"
HOME=$tmp/home
XDG_DATA_HOME=$tmp/xdg
export HOME XDG_DATA_HOME
game=$XDG_DATA_HOME/kelm
link=$game/media/kelmdata.dat

# launch: the launcher run, with its status in $status and what it said in $said.
launch() {
    rm -f "$tmp/started"
    status=0
    "$root/$games_dir/kelm" >"$tmp/said" 2>&1 || status=$?
    said=$(cat "$tmp/said")
}

# repaired NAME: the game ran in its folder with the right link in place.
repaired() {
    [ $status -eq 0 ] || fail "$1: status $status: $said"
    [ -L "$link" ] && [ "$(readlink "$link")" = "$data" ] || fail "$1: $link is not a link to $data"
    [ "$(cat "$tmp/started" 2>/dev/null)" = "$game" ] || fail "$1: the game did not start in $game"
}

# refused NAME [PLACE]: status 1, a message naming the place ($link unless
# given), the game not started.
refused() {
    place=${2:-$link}
    [ $status -eq 1 ] || fail "$1: status $status, not 1: $said"
    case $said in
    *"$place"*) ;;
    *) fail "$1: the message does not name $place: $said" ;;
    esac
    [ ! -e "$tmp/started" ] || fail "$1: the game started"
}

# elsewhere_now: every name under $tmp/elsewhere with its kind, link target,
# size and the files' bytes.
elsewhere_now() {
    (cd "$tmp/elsewhere" && find . -printf '%p %y %l %s\n' | sort && find . -type f -exec cat {} +)
}

# untouched NAME: everything under $tmp/elsewhere is as look_elsewhere found it.
untouched() {
    now=$(elsewhere_now)
    [ "$now" = "$elsewhere_then" ] || fail "$1: something outside the game's folder changed: $now"
}

fresh() {
    rm -rf "$XDG_DATA_HOME" "$tmp/elsewhere"
    mkdir -p "$game/media" "$tmp/elsewhere"
}

# look_elsewhere: notes how $tmp/elsewhere stands, for untouched.
look_elsewhere() {
    elsewhere_then=$(elsewhere_now)
}

fresh
launch
repaired "nothing there"
launch
repaired "the right link there already"

fresh
ln -s "$tmp/elsewhere/gone.dat" "$link"
launch
repaired "a link to nothing"
[ ! -e "$tmp/elsewhere/gone.dat" ] || fail "a link to nothing: its target was made"

fresh
echo "the player's" >"$tmp/elsewhere/other.dat"
ln -s "$tmp/elsewhere/other.dat" "$link"
launch
repaired "a link to another file"
[ "$(cat "$tmp/elsewhere/other.dat")" = "the player's" ] || fail "a link to another file: the file changed"

fresh
ln -s "$tmp/elsewhere" "$link"
launch
repaired "a link to a folder"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "a link to a folder: something planted in it: $(ls -A "$tmp/elsewhere")"

fresh
echo "the player's" >"$link"
launch
refused "a file of the player's"
[ "$(cat "$link")" = "the player's" ] || fail "a file of the player's: it changed"

fresh
mkdir "$link"
launch
refused "a folder of the player's"
[ -d "$link" ] && [ -z "$(ls -A "$link")" ] || fail "a folder of the player's: something planted in it"
[ "$(ls -A "$game/media")" = kelmdata.dat ] || fail "a folder of the player's: something planted beside it"

# A link at media, to a folder of the player's (empty, or holding a link of the
# player's own at kelmdata.dat), to a file or to nothing: replaced by a folder,
# nothing written through it.
media=$game/media
for what in "an empty folder" "a folder with the player's own link" "a file" "nothing"; do
    fresh
    rmdir "$media"
    case $what in
    "an empty folder") mkdir "$tmp/elsewhere/pictures" && ln -s "$tmp/elsewhere/pictures" "$media" ;;
    "a folder with the player's own link")
        mkdir "$tmp/elsewhere/mine" && ln -s "$tmp/elsewhere/mine.dat" "$tmp/elsewhere/mine/kelmdata.dat"
        ln -s "$tmp/elsewhere/mine" "$media" ;;
    "a file") echo "the player's" >"$tmp/elsewhere/file" && ln -s "$tmp/elsewhere/file" "$media" ;;
    "nothing") ln -s "$tmp/elsewhere/gone" "$media" ;;
    esac
    look_elsewhere
    launch
    repaired "media a link to $what"
    [ -d "$media" ] && [ ! -L "$media" ] || fail "media a link to $what: media is not a folder of its own"
    untouched "media a link to $what"
done

fresh
rmdir "$media"
echo "the player's" >"$media"
launch
refused "media a file of the player's" "$media"
[ "$(cat "$media")" = "the player's" ] || fail "media a file of the player's: it changed"

# A relative XDG_DATA_HOME is not a place (the XDG rules say to ignore it): the
# game plays in ~/.local/share/kelm, not in a kelm folder wherever it was started.
rm -rf "$XDG_DATA_HOME" "$HOME" "$tmp/cwd" "$tmp/started"
mkdir -p "$tmp/cwd" "$HOME"
(cd "$tmp/cwd" && XDG_DATA_HOME=relative/xdg "$root/$games_dir/kelm") >"$tmp/said" 2>&1 ||
    fail "a relative XDG_DATA_HOME: status $?: $(cat "$tmp/said")"
[ "$(cat "$tmp/started" 2>/dev/null)" = "$HOME/.local/share/kelm" ] ||
    fail "a relative XDG_DATA_HOME: the game did not start in $HOME/.local/share/kelm"
[ -z "$(ls -A "$tmp/cwd")" ] || fail "a relative XDG_DATA_HOME: planted in the folder it was started in: $(ls -A "$tmp/cwd")"

# With neither HOME nor XDG_DATA_HOME the player has no folder the launcher may
# take: it says so, naming HOME, and starts nothing, never playing in
# /.local/share/kelm at the root. (Should it make that folder after all, the
# test takes away what it made.)
rm -f "$tmp/started"
rootward=/.local/share/kelm
made_before=no
[ -e "$rootward" ] && made_before=yes
status=0
(cd "$tmp" && env -u HOME -u XDG_DATA_HOME "$root/$games_dir/kelm") >"$tmp/said" 2>&1 || status=$?
said=$(cat "$tmp/said")
made_now=no
[ -e "$rootward" ] && made_now=yes
if [ $made_before = no ] && [ $made_now = yes ]; then
    rm -rf "$rootward"
    rmdir /.local/share /.local 2>/dev/null || true
    fail "no HOME: the launcher made $rootward"
fi
[ $status -ne 0 ] || fail "no HOME: status 0: $said"
[ ! -e "$tmp/started" ] || fail "no HOME: the game started in $(cat "$tmp/started")"
case $said in
*HOME*) ;;
*) fail "no HOME: the message does not name HOME: $said" ;;
esac

# The game's folder itself a link (to a folder elsewhere, or to nothing), or a
# file: the player's, left alone; the launcher stops with status 1 naming it,
# and nothing is written through the link.
for what in "a folder elsewhere" "nothing" "a file"; do
    rm -rf "$XDG_DATA_HOME" "$tmp/elsewhere"
    mkdir -p "$XDG_DATA_HOME" "$tmp/elsewhere/theirs"
    case $what in
    "a folder elsewhere") ln -s "$tmp/elsewhere/theirs" "$game" ;;
    "nothing") ln -s "$tmp/elsewhere/gone" "$game" ;;
    "a file") echo "the player's" >"$game" ;;
    esac
    look_elsewhere
    launch
    refused "the game's folder $what" "$game"
    untouched "the game's folder $what"
    [ ! -e "$tmp/elsewhere/gone" ] || fail "the game's folder a link to nothing: its target was made"
done

# Two launchers started together, on a first run and on later ones, many
# times over: both start the game, neither says anything, the link is right,
# and no temporary link is left beside it.
rm -rf "$XDG_DATA_HOME"
for round in $(seq 1 40); do
    case $round in
    *[02468]) rm -rf "$XDG_DATA_HOME" ;;   # a first run: nothing there yet
    *) rm -f "$link" ;;
    esac
    rm -f "$tmp/started"
    s1=0 s2=0
    "$root/$games_dir/kelm" >"$tmp/said1" 2>&1 &
    one=$!
    "$root/$games_dir/kelm" >"$tmp/said2" 2>&1 &
    two=$!
    wait $one || s1=$?
    wait $two || s2=$?
    [ $s1 -eq 0 ] && [ $s2 -eq 0 ] ||
        fail "two launchers at once, round $round: status $s1 and $s2: $(cat "$tmp/said1" "$tmp/said2")"
    [ -z "$(cat "$tmp/said1" "$tmp/said2")" ] || fail "two launchers at once, round $round: $(cat "$tmp/said1" "$tmp/said2")"
    [ -L "$link" ] && [ "$(readlink "$link")" = "$data" ] || fail "two launchers at once, round $round: the link is wrong"
    [ "$(ls -A "$game/media")" = kelmdata.dat ] ||
        fail "two launchers at once, round $round: left beside the link: $(ls -A "$game/media")"
done

# A temporary link left by a launcher killed on the way (its process gone) is
# removed by the next; one of a launcher still running is not.
fresh
sh -c 'exit 0' &
gone=$!
wait $gone
ln -s "$data" "$game/media/.kelmdata.dat.new-$gone"
ln -s "$data" "$game/media/.kelmdata.dat.new-$$"
launch
repaired "a temporary link left behind"
[ ! -L "$game/media/.kelmdata.dat.new-$gone" ] || fail "a temporary link left behind: not removed"
[ -L "$game/media/.kelmdata.dat.new-$$" ] || fail "a running launcher's temporary link was removed"
rm -f "$game/media/.kelmdata.dat.new-$$"

# Every way the launcher stops says why: an install this user cannot search
# (made under umask 077), a folder to play in that cannot be made, HOME unset.
# As another user, since root may read anything.
other=54321
rm -rf "$tmp/u"
mkdir -p "$tmp/u/home"
cp -a "$root" "$tmp/u/p"
chown -R $other:$other "$tmp/u/home"
chmod 755 "$tmp" "$tmp/u"
# stopped NAME COMMAND...: run as the other user, status 1 and a line saying why.
stopped() {
    name=$1
    shift
    status=0
    setpriv --reuid=$other --regid=$other --clear-groups env -u XDG_DATA_HOME "$@" >"$tmp/said" 2>&1 || status=$?
    said=$(cat "$tmp/said")
    [ $status -eq 1 ] || fail "$name: status $status, not 1: $said"
    case $said in
    kelm:*) ;;
    *) fail "$name: no line saying why: '$said'" ;;
    esac
}
chmod 700 "$tmp/u/p/$program_dir"
stopped "an install this user cannot search" HOME="$tmp/u/home" "$tmp/u/p/$games_dir/kelm"
case $said in *"cannot be read by this user"* | *"cannot be run by this user"*) ;; *) fail "an install this user cannot search: $said" ;; esac
chmod 755 "$tmp/u/p/$program_dir"
chmod 500 "$tmp/u/home"
stopped "a folder to play in that cannot be made" HOME="$tmp/u/home" "$tmp/u/p/$games_dir/kelm"
case $said in *"cannot make the folder to play in"*"Permission denied"*) ;; *) fail "a folder that cannot be made: $said" ;; esac
stopped "HOME unset" env -u HOME "$tmp/u/p/$games_dir/kelm"
case $said in *"HOME is not set"*) ;; *) fail "HOME unset: $said" ;; esac
chmod 700 "$tmp/u/p/$program_dir/kelm"
stopped "a program of mode 0700 in another user's install" HOME="$tmp/u/home" "$tmp/u/p/$games_dir/kelm"
case $said in *"$tmp/u/p/$program_dir/kelm cannot be run by this user"*"-rwx------, owned by root"*) ;;
*) fail "a program of mode 0700 in another user's install: $said" ;; esac
chmod 755 "$tmp/u/p/$program_dir/kelm"

# Arguments: --help or --version alone are answered; anything else, and
# either of those with anything before or after it, is refused with status 2
# and a line on standard error, nothing on standard output, the game not
# started and its folder not made.
rm -rf "$XDG_DATA_HOME" "$tmp/started"
for args in "--version extra" "--help extra" "-h --version" "--version --help" "--version --version" \
        "extra --version" "extra --help" "extra" "-- --version" "--" "--version=1" "-hv" ""; do
    status=0
    if [ -z "$args" ]; then
        "$root/$games_dir/kelm" "" >"$tmp/out" 2>"$tmp/err" || status=$?
    else
        # shellcheck disable=SC2086
        "$root/$games_dir/kelm" $args >"$tmp/out" 2>"$tmp/err" || status=$?
    fi
    [ $status -eq 2 ] || fail "arguments '$args': status $status, not 2: $(cat "$tmp/out" "$tmp/err")"
    [ ! -s "$tmp/out" ] || fail "arguments '$args': wrote to standard output: $(cat "$tmp/out")"
    grep -q "^kelm: .*try 'kelm --help'" "$tmp/err" || fail "arguments '$args': no line saying why: $(cat "$tmp/err")"
    [ ! -e "$tmp/started" ] || fail "arguments '$args': the game started"
    [ ! -e "$XDG_DATA_HOME" ] || fail "arguments '$args': the game's folder was made"
done

# Started through links, from a folder that has nothing to do with the game:
# a player's own link at the installed launcher, absolute or relative, a chain
# of them, found on the PATH or named relative to the working folder; each
# finds the installed game, never looking beside the link.
rm -rf "$tmp/bin" "$tmp/links" "$tmp/cwd"
mkdir -p "$tmp/bin" "$tmp/links/deeper" "$tmp/cwd"
ln -s "$root/$games_dir/kelm" "$tmp/bin/absolute"
ln -s "$(realpath --relative-to="$tmp/bin" "$root/$games_dir/kelm")" "$tmp/bin/relative"
ln -s ../bin/relative "$tmp/links/chain-middle"
ln -s ../chain-middle "$tmp/links/deeper/chain"
ln -s deeper/chain "$tmp/links/kelm"
ln -s "$tmp/links/kelm" "$tmp/bin/kelm"
for how in "$tmp/bin/absolute" "$tmp/bin/relative" "$tmp/links/deeper/chain" "$tmp/links/kelm" \
        "../bin/relative" "../links/kelm" "PATH kelm"; do
    fresh
    status=0
    case $how in
    "PATH kelm") (cd "$tmp/cwd" && PATH="$tmp/bin:$PATH" kelm) >"$tmp/said" 2>&1 || status=$? ;;
    *) (cd "$tmp/cwd" && "$how") >"$tmp/said" 2>&1 || status=$? ;;
    esac
    said=$(cat "$tmp/said")
    repaired "started through the link $how"
    [ -z "$(ls -A "$tmp/cwd")" ] || fail "started through the link $how: planted in the folder it was started in"
done

# A program this user cannot run is said by the launcher itself, naming the
# program and why, with status 1, never the shell's bare "Permission denied"
# and 126: with no x bit at all (root cannot run it either), and below, as
# another user, in an install of mode 0700.
fresh
chmod 644 "$root/$program_dir/kelm"
launch
refused "a program with no x bit" "$root/$program_dir/kelm"
case $said in *"cannot be run by this user"*"-rw-r--r--"*) ;; *) fail "a program with no x bit: $said" ;; esac
chmod 755 "$root/$program_dir/kelm"

# A HOME that does not exist is not made, not even by root: the launcher
# stops, naming HOME, and starts nothing.
rm -f "$tmp/started"
status=0
(cd "$tmp" && env -u XDG_DATA_HOME HOME="$tmp/nohome" "$root/$games_dir/kelm") >"$tmp/said" 2>&1 || status=$?
said=$(cat "$tmp/said")
[ ! -e "$tmp/nohome" ] || fail "HOME that does not exist: the launcher made it: $(find "$tmp/nohome")"
[ $status -eq 1 ] || fail "HOME that does not exist: status $status, not 1: $said"
[ ! -e "$tmp/started" ] || fail "HOME that does not exist: the game started"
case $said in *"HOME ($tmp/nohome)"*) ;; *) fail "HOME that does not exist: the message does not name it: $said" ;; esac
