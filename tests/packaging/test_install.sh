#!/bin/sh
# The installed game started by its launcher from a folder that has nothing to do
# with it, as a player would: the difficulty dialog answered, a screenshot saved,
# the music played through the installed patch set, Esc, exit status 0. What the
# game writes lands in the player's own folder, never where it was started.
# Usage: test_install.sh BUILD_DIR
. "$(dirname "$0")/common.sh" "$1"

install_into prefix
need_display
launcher=$prefix/$games_dir/kelm
installed_data=$(readlink -f "$prefix/$data_dir/kelmdata.dat")
elsewhere=$tmp/elsewhere
mkdir -p "$elsewhere"

# The player's home. The sound goes into a file: ALSA's default device writes WAV,
# and the library mixes into it with the music on its software synth. Nothing
# names the patch set: the library finds it by its own search, beside the program.
HOME=$tmp/home
export HOME
unset XDG_DATA_HOME
mkdir -p "$HOME"
cat >"$HOME/.asoundrc" <<END
pcm.!default { type plug slave { pcm { type file; slave.pcm { type null };
    file "$tmp/sound.wav"; format "wav" }; format S16_LE } }
END
cat >"$HOME/.allegrorc" <<END
[sound]
digi_card = ALSA
midi_card = DIGI
alsa_fragsize = 441
END

# loud_samples: how many samples of the sound so far are loud, over 1000 either
# way. No cue sounds before the first shot, so anything loud is the tune.
loud_samples() {
    od -An -v -t d2 -j 44 "$tmp/sound.wav" 2>/dev/null |
        awk '{ for (i = 1; i <= NF; i++) if ($i > 1000 || $i < -1000) n++ } END { print n + 0 }'
}

# start_game: the game started by its launcher from $elsewhere, as $game, its
# window found and focused.
start_game() {
    (cd "$elsewhere" && exec "$launcher") >"$tmp/game.log" 2>&1 &
    game=$!
    games="$games $game"
    win=$(timeout "$patience" xdotool search --sync --onlyvisible --name '^kelm$' | head -n 1)
    [ -n "$win" ] || fail "no game window: $(cat "$tmp/game.log")"
    xdotool windowfocus --sync "$win"
}

# play SCREENSHOT: starts the game from $elsewhere, answers 4, presses F12 until
# SCREENSHOT appears, lets the music play until a second of it is loud, and quits
# with Esc.
play() {
    start_game
    # Again until it works: a 4 may come before the dialog listens, and F12 counts
    # only in play.
    start=$(date +%s)
    while [ ! -e "$1" ]; do
        in_time "$start" || fail "no screenshot at $1: $(cat "$tmp/game.log")"
        press 4
        press F12
    done
    start=$(date +%s)
    while [ "$(loud_samples)" -lt 44100 ]; do
        in_time "$start" || fail "the music is silent ($(loud_samples) loud samples):" \
            "the software synth needs its patch set beside the program"
        sleep 0.2
    done
    start=$(date +%s)
    while kill -0 "$game" 2>/dev/null; do
        in_time "$start" || fail "the game did not quit on Esc"
        press Escape
    done
    status=0
    wait "$game" || status=$?
    [ $status -eq 0 ] || fail "exit status $status: $(cat "$tmp/game.log")"
}

# sound_closed: whether the sound file's sizes were filled in, which the
# library does only as it takes its sound down in the game's shutdown.
sound_closed() {
    size=$(stat -c %s "$tmp/sound.wav")
    riff=$(od -An -t u4 -j 4 -N 4 "$tmp/sound.wav" | tr -d ' ')
    data=$(od -An -t u4 -j 40 -N 4 "$tmp/sound.wav" | tr -d ' ')
    [ "$riff" -eq $((size - 8)) ] && [ "$data" -eq $((size - 44)) ]
}

# end_by_signal NAME NUMBER: the installed game, started as in play, answered
# and sent the signal, shuts down and ends with 128 + NUMBER. (A shell's
# background job starts with SIGINT ignored, and so the game leaves it.)
end_by_signal() {
    rm -f "$tmp/sound.wav"
    start_game
    press 4
    kill -s "$1" "$game"
    start=$(date +%s)
    while kill -0 "$game" 2>/dev/null; do
        in_time "$start" || fail "$1: the game did not end"
        sleep 0.1
    done
    status=0
    wait "$game" || status=$?
    [ $status -eq $((128 + $2)) ] || fail "$1: exit status $status, not $((128 + $2)): $(cat "$tmp/game.log")"
    sound_closed || fail "$1: the game was cut off before its shutdown"
}

# check_folder DIR: the game's folder after a game.
check_folder() {
    # A 320x240, 8-bit PCX: the back buffer.
    header=$(od -An -t u1 -N 12 "$1/screenshot.pcx" | tr -s ' ')
    [ "$header" = " 10 5 1 8 0 0 0 0 63 1 239 0" ] || fail "not the game's PCX screenshot: $header"
    [ "$(readlink "$1/media/kelmdata.dat")" = "$installed_data" ] ||
        fail "$1/media/kelmdata.dat does not link to $installed_data"
    [ -z "$(ls -A "$elsewhere")" ] || fail "the game wrote into the folder it was started from"
}

# The launcher answers --help and --version itself, refuses any other argument
# with status 2, and in none of these starts the game or makes its folder.
out=$("$launcher" --version) || fail "--version: status $?"
[ "$out" = "kelm $version" ] || fail "--version says: $out"
for help in --help -h; do
    out=$("$launcher" $help) || fail "$help: status $?"
    echo "$out" | grep -q '^Usage: kelm' || fail "$help gives no usage: $out"
    echo "$out" | grep -q 'kelm(6)' || fail "$help does not point to the manual: $out"
done
for bad in --fullscreen -x extra; do
    status=0
    "$launcher" "$bad" >"$tmp/out" 2>"$tmp/err" || status=$?
    [ $status -eq 2 ] || fail "$bad: status $status, not 2"
    [ ! -s "$tmp/out" ] || fail "$bad wrote to standard output: $(cat "$tmp/out")"
    grep -q "unknown argument '$bad'" "$tmp/err" || fail "$bad: no clear message: $(cat "$tmp/err")"
done
[ ! -e "$HOME/.local/share/kelm" ] || fail "an argument alone made the game's folder"

# With XDG_DATA_HOME unset the folder is ~/.local/share/kelm.
play "$HOME/.local/share/kelm/screenshot.pcx"
check_folder "$HOME/.local/share/kelm"

# The music played (play waited for it): through the software synth, which
# needs its patch set beside the program.
[ -s "$tmp/sound.wav" ] || fail "no sound at all"

# With XDG_DATA_HOME set, the folder is under it, and a link to a resource file
# that is gone (an older install elsewhere) is mended.
XDG_DATA_HOME=$tmp/data
export XDG_DATA_HOME
mkdir -p "$XDG_DATA_HOME/kelm/media"
ln -s "$tmp/gone/kelmdata.dat" "$XDG_DATA_HOME/kelm/media/kelmdata.dat"
play "$XDG_DATA_HOME/kelm/screenshot.pcx"
check_folder "$XDG_DATA_HOME/kelm"

# Asked to end by a signal (a logout, kill), the installed game shuts down as
# on Esc and ends with the status of a program ended by that signal.
end_by_signal TERM 15
end_by_signal HUP 1
