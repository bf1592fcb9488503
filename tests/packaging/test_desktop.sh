#!/bin/sh
# What a desktop and a software centre read from an install: the desktop entry and
# the AppStream metadata pass their validators, the icon the entry names is there
# at every size, the man page is in section 6, and all name the same version.
# Usage: test_desktop.sh BUILD_DIR
. "$(dirname "$0")/common.sh" "$1"

install_into prefix
share=$prefix/share

desktop=$share/applications/kelm.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
metainfo=$share/metainfo/$appstream_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"

# The names that tie the files together.
grep -qx 'Exec=kelm' "$desktop" || fail "the desktop entry does not start the launcher"
# The game opens a window of its own: a menu that opened a terminal beside it
# would leave the player an empty one. A missing Terminal key means false, but
# an entry says it.
[ "$(grep '^Terminal *=' "$desktop")" = "Terminal=false" ] ||
    fail "the desktop entry asks for a terminal: $(grep '^Terminal' "$desktop")"
[ -x "$prefix/$games_dir/kelm" ] || fail "no launcher at $games_dir/kelm"
grep -q '<launchable type="desktop-id">kelm.desktop</launchable>' "$metainfo" ||
    fail "the metadata does not name the desktop entry"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata's release is not $version"

icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in $icon_sizes; do
    png=$share/icons/hicolor/${size}x$size/apps/$icon.png
    file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "$png: $(file -b "$png")"
done

man=$share/man/man6/kelm.6.gz
gzip -dc "$man" | head -n 1 | grep -q "^\.TH KELM 6 .* \"kelm $version\"" ||
    fail "$man is not the section 6 page of kelm $version"
