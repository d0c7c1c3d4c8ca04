#!/bin/sh
# Searches for faults in the file and text readers with libFuzzer: builds the fuzzing tree
# (build/fuzz, clang, AddressSanitizer + UBSan) and runs each fuzz target for the given time.
#
#   scripts/fuzz.sh [-t seconds] [target...] [-- libFuzzer options...]
#
# Targets are the names in tests/fuzz/CMakeLists.txt (sdif_read, midi, ...); none means all.
# Each search starts from the target's seed corpus in tests/fuzz/corpus/<target>/ and keeps what it
# finds in build/fuzz-work/<target>/: new inputs in corpus/, faults as crash-*, leak-*, oom-*,
# timeout-* or slow-unit-* files. Exits 1 when any target found a fault.
set -e
cd "$(dirname "$0")/.."
SECONDS_EACH=60
TARGETS=""
while [ $# -gt 0 ]; do
  case "$1" in
    -t) SECONDS_EACH="$2"; shift 2 ;;
    --) shift; break ;;
    -*) echo "usage: scripts/fuzz.sh [-t seconds] [target...] [-- libFuzzer options...]" >&2; exit 2 ;;
    *) TARGETS="$TARGETS $1"; shift ;;
  esac
done
JOBS=${JOBS:-3}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIXA_SANITIZE=fuzzer \
  -DRIXA_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$JOBS" --target fuzz_targets
if [ -z "$TARGETS" ]; then
  TARGETS=$(cd tests/fuzz/corpus && ls)
fi

failed=""
for t in $TARGETS; do
  bin=build/fuzz/tests/fuzz/fuzz_$t
  [ -x "$bin" ] || { echo "fuzz: no target '$t'" >&2; exit 2; }
  dict=$(sed -n "s/^rixa_fuzz($t DICT \([^ ]*\).*/\1/p" tests/fuzz/CMakeLists.txt)
  work=build/fuzz-work/$t
  mkdir -p "$work/corpus"
  echo "fuzz: $t for ${SECONDS_EACH}s (work in $work)"
  # The first folder takes the new inputs; the seed corpus in the source tree is only read.
  if ! "$bin" -max_total_time="$SECONDS_EACH" -timeout=10 -print_final_stats=1 \
      -dict="tests/fuzz/dict/$dict" -artifact_prefix="$work/" "$@" "$work/corpus" "tests/fuzz/corpus/$t" \
      >"$work/log" 2>&1; then
    failed="$failed $t"
    grep -E "ERROR|SUMMARY|Test unit written" "$work/log" >&2 || true
  fi
  tail -n 12 "$work/log" | grep -E "stat::number_of_executed_units|stat::peak_rss_mb" || true
done
if [ -n "$failed" ]; then
  echo "fuzz: faults found by:$failed (inputs and logs in build/fuzz-work/<target>/)" >&2
  exit 1
fi
echo "fuzz: no faults found"
