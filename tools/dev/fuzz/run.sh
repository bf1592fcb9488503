#!/bin/sh
# Fuzzes the resource file checks and the instrument file checks: builds the
# two fuzz targets with clang, libFuzzer and the Address and UndefinedBehavior
# sanitizers in build-fuzz, writes their seeds and runs each for SECONDS, 60 by
# default. The resource file's seeds are the generated file, its two packed
# copies made with the library's dat tool and the hand-made datafiles; the
# instrument file's are the hand-made instrument files.
#   tools/dev/fuzz/run.sh                     the short run of ./check.sh, a minute each
#   nice -n 10 tools/dev/fuzz/run.sh 36000    a long run, ten hours each
# Each corpus grows in build-fuzz/corpus (resource file) and
# build-fuzz/corpus-patches from run to run. A finding stops the run with a
# non-zero status and is kept as build-fuzz/crash-*, timeout-* or oom-*;
# tools/dev/fuzz/regressions/ is where a resource file finding goes once fixed,
# tools/dev/fuzz/regressions-patches/ an instrument file one, read by the tests
# and the fuzzers alike. The whole logs are build-fuzz/fuzz.log and
# build-fuzz/fuzz-patches.log. KELM_WERROR=ON (as ./check.sh sets it) makes
# a compiler warning an error here too.
set -eu
cd "$(dirname "$0")/../../.."
seconds=${1:-60}
tools/machine/setup.sh build-fuzz -DKELM_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 \
    -DKELM_WERROR="${KELM_WERROR:-OFF}" >/dev/null

seeds=build-fuzz/seeds
mkdir -p "$seeds" build-fuzz/corpus build-fuzz/seeds-patches build-fuzz/corpus-patches
build-fuzz/kelm-datafile-fixtures "$seeds" >/dev/null
build-fuzz/kelm-datafile-fixtures --patches build-fuzz/seeds-patches >/dev/null
cp build-fuzz/media/kelmdata.dat "$seeds/generated.dat"
for how in c1 c2; do
    cp build-fuzz/media/kelmdata.dat "$seeds/generated-$how.dat"
    dat "$seeds/generated-$how.dat" "-$how" -n0 >/dev/null
done

cd build-fuzz
# fuzz TARGET LOG DICTIONARY CORPUS SEEDS REGRESSIONS
fuzz() {
    regressions=""
    [ -d "$6" ] && regressions=$6
    dict=""
    [ -n "$3" ] && dict=-dict=$3
    status=0
    # shellcheck disable=SC2086
    "./$1" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 $dict \
        -artifact_prefix=./ -print_final_stats=1 "$4" "$5" $regressions >"$2" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$2"
        echo "fuzz: a finding of $1; see build-fuzz/$2 and build-fuzz/crash-*, timeout-*, oom-*" >&2
        exit "$status"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$2")
    echo "fuzz: $1: $runs inputs in $seconds s, no finding; corpus $(ls "$4" | wc -l) files"
}
fuzz kelm-fuzz-datafile fuzz.log ../tools/dev/fuzz/kelmdata.dict corpus seeds ../tools/dev/fuzz/regressions
fuzz kelm-fuzz-patches fuzz-patches.log ../tools/dev/fuzz/patches.dict corpus-patches seeds-patches \
    ../tools/dev/fuzz/regressions-patches
