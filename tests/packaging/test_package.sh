#!/bin/sh
# The Debian package: named kelm_<version>_amd64.deb, depending on the library's
# runtime that the program links (never its development package), holding exactly
# what cmake --install puts in place, and with no error from lintian.
# Usage: test_package.sh BUILD_DIR
. "$(dirname "$0")/common.sh" "$1"

"$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$tmp/cpack.log")"
deb=$tmp/out/kelm_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb; cpack made: $(ls "$tmp/out")"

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

# Warnings are printed for the reader; an error, or lintian failing to run, fails.
status=0
lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
cat "$tmp/lintian.log"
[ $status -eq 0 ] || fail "lintian: status $status"
