#!/bin/sh
# Zips a folder for players so that the same files give the same bytes on every
# machine and at every time: the release's zips are compared by their checksums.
#   tools/machine/pack-zip.sh OUT.zip FOLDER
# The zip holds FOLDER under its own name, entries in byte order of their
# paths, every date SOURCE_DATE_EPOCH's (in UTC: a zip's dates carry no time
# zone), folders and programs rwxr-xr-x, other files rw-r--r--, and no owners
# or other extra fields (zip -X). FOLDER's own files get those dates and modes.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 OUT.zip FOLDER" >&2; exit 2; }
: "${SOURCE_DATE_EPOCH:?the date to give every entry, in seconds since 1970}"
out=$(realpath -m "$1")
folder=$(realpath "$2")
find "$folder" -type d -exec chmod 755 {} +
find "$folder" -type f -perm /111 -exec chmod 755 {} +
find "$folder" -type f ! -perm /111 -exec chmod 644 {} +
find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
rm -f "$out"
cd "$(dirname "$folder")"
find "$(basename "$folder")" | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$out"
