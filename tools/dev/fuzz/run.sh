#!/bin/sh
# Fuzzes the resource file checks: builds the fuzz target with clang, libFuzzer
# and the Address and UndefinedBehavior sanitizers in build-fuzz, writes its
# seeds (the generated file, its two packed copies made with the library's dat
# tool, the hand-made datafiles) and runs it for SECONDS, 60 by default.
#   tools/dev/fuzz/run.sh                     the short run of ./check.sh
#   nice -n 10 tools/dev/fuzz/run.sh 36000    a long run, ten hours
# The corpus grows in build-fuzz/corpus from run to run. A finding stops the
# run with a non-zero status and is kept as build-fuzz/crash-*, timeout-* or
# oom-*; tools/dev/fuzz/regressions/ is where it goes once fixed, read by the tests
# and the fuzzer alike. The whole log is build-fuzz/fuzz.log.
set -eu
cd "$(dirname "$0")/../../.."
seconds=${1:-60}
tools/machine/setup.sh build-fuzz -DKELM_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null

seeds=build-fuzz/seeds
mkdir -p "$seeds" build-fuzz/corpus
build-fuzz/kelm-datafile-fixtures "$seeds" >/dev/null
cp build-fuzz/media/kelmdata.dat "$seeds/generated.dat"
for how in c1 c2; do
    cp build-fuzz/media/kelmdata.dat "$seeds/generated-$how.dat"
    dat "$seeds/generated-$how.dat" "-$how" -n0 >/dev/null
done

cd build-fuzz
regressions=""
[ -d ../tools/dev/fuzz/regressions ] && regressions=../tools/dev/fuzz/regressions
status=0
./kelm-fuzz-datafile -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict=../tools/dev/fuzz/kelmdata.dict -artifact_prefix=./ -print_final_stats=1 \
    corpus seeds $regressions >fuzz.log 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 40 fuzz.log
    echo "fuzz: a finding; see build-fuzz/fuzz.log and build-fuzz/crash-*, timeout-*, oom-*" >&2
    exit "$status"
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' fuzz.log)
echo "fuzz: $runs inputs in $seconds s, no finding; corpus $(ls corpus | wc -l) files"
