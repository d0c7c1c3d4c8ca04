#!/bin/sh
# Runs the benchmarks that the README's table of goals names and prints the table: each program
# once, with a filter of the cases its rows name, every case repeated (5 times unless REPS says
# otherwise) in interleaved rounds, so that a row's code and baseline are measured side by side in
# the same run. Processor time per case: minimum / median of the repetitions; the ratio is of the
# medians (of the minimums in brackets).
#
#   scripts/bench-table.sh                 the Release tree in build/release
#   CORE=3 REPS=7 scripts/bench-table.sh   pinned to core 3 (taskset), 7 repetitions
#   TREE=build/other scripts/bench-table.sh
#
# Build the benchmarks first (README: Benchmarks). A program that is missing or fails leaves its
# rows "not run", and the script exits 1. It measures only a committed tree: with uncommitted
# changes it refuses to run (exit 2), and it takes the commit it stamps before the first program
# runs, refusing the table (exit 2) when the checkout moved during the run.
set -e
cd "$(dirname "$0")/.."
TREE=${TREE:-build/release}
REPS=${REPS:-5}
CORE=${CORE:-}
if ! commit=$(git rev-parse --short HEAD 2>/dev/null); then
  echo "bench-table: not a git checkout: no commit to stamp" >&2
  exit 2
fi
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "bench-table: the tree has uncommitted changes; commit them (or stash them) and build again" >&2
  exit 2
fi
started=$(date -u '+%Y-%m-%d %H:%M')
echo "bench-table: measuring commit $commit" >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# program | code case | baseline case | goal. The cases are whole benchmark names.
cat >"$work/rows" <<'EOF'
gui_WaveClipText_bench|BM_PasteStereo/1000|BM_PasteStereoBaseline/1000|waveform paste of 1 s of stereo sound within 3x of a bare `strtod` pass
gui_EventRuns_bench|BM_FirstPaintAHundredThousand/score:0|BM_FirstPaintAHundredThousand/score:1|markers view: first paint of 100k markers within 3x of the score view's 100k notes
gui_WaveSummary_bench|BM_NewStereoView/26460000|BM_MinMaxBaseline/26460000|waveform: a new view of 10 min of stereo sound (made, bounds fitted, painted, closed; fresh memory) within 2x of one SSE min/max pass over both channels
gui_WaveSummary_bench|BM_NewStereoView/79380000|BM_MinMaxBaseline/79380000|the same, 30 min
gui_WaveSummary_bench|BM_NewStereoView/158760000|BM_MinMaxBaseline/158760000|the same, 60 min
gui_WaveSummary_bench|BM_NewStereoView/317520000|BM_MinMaxBaseline/317520000|the same, 120 min
gui_WaveSummary_bench|BM_FirstPaintAfterChange/26460000|BM_MinMaxBaseline/26460000|waveform: first paint of that view after a change of the samples within 1.5x of the same pass, 10 min
gui_WaveSummary_bench|BM_FirstPaintAfterChange/79380000|BM_MinMaxBaseline/79380000|the same, 30 min
gui_WaveSummary_bench|BM_FirstPaintAfterChange/158760000|BM_MinMaxBaseline/158760000|the same, 60 min
gui_WaveSummary_bench|BM_FirstPaintAfterChange/317520000|BM_MinMaxBaseline/317520000|the same, 120 min
container_rixasdif_bench|BM_SaveManyColumns/cols:16000/named:0|BM_SaveManyColumnsBaseline/cols:16000|`.rixa` write of 16,000 unnamed columns within 3x of a loop that names, hashes and appends each column, its set and text reserved
container_rixasdif_bench|BM_SaveManyColumns/cols:128000/named:0|BM_SaveManyColumnsBaseline/cols:128000|the same, 128,000 columns
container_rixasdif_bench|BM_SaveManyColumns/cols:512000/named:0|BM_SaveManyColumnsBaseline/cols:512000|the same, 512,000 columns
container_rixasdif_bench|BM_SaveManyColumns/cols:16000/named:1|BM_SaveManyColumnsBaseline/cols:16000|`.rixa` write of 16,000 named columns within 3x of the same loop
container_rixasdif_bench|BM_SaveManyColumns/cols:128000/named:1|BM_SaveManyColumnsBaseline/cols:128000|the same, 128,000 columns
container_rixasdif_bench|BM_SaveManyColumns/cols:512000/named:1|BM_SaveManyColumnsBaseline/cols:512000|the same, 512,000 columns
container_rixasdif_bench|BM_SaveManyColumns/cols:16000/named:0|BM_SaveManyColumns/cols:16000/named:1|`.rixa` write of 16,000 unnamed columns within 1.5x of named ones
container_rixasdif_bench|BM_SaveManyColumns/cols:128000/named:0|BM_SaveManyColumns/cols:128000/named:1|the same, 128,000 columns
container_rixasdif_bench|BM_SaveManyColumns/cols:512000/named:0|BM_SaveManyColumns/cols:512000/named:1|the same, 512,000 columns
gui_EventRuns_bench|BM_PasteAHundredThousand/score:0/baseline:0|BM_PasteAHundredThousand/score:0/baseline:1|markers view: paste 100k after 100k into a new view within 3x of a `from_chars` loop into reserved vectors that inserts the same values
gui_EventRuns_bench|BM_PasteAHundredThousand/score:1/baseline:0|BM_PasteAHundredThousand/score:1/baseline:1|score view: the same
gui_BpfEditor_bench|BM_DeleteHalfOfAHundredThousand/baseline:0|BM_DeleteHalfOfAHundredThousand/baseline:1|break-point views: delete 50k of 100k points, under 100 ms (baseline: one copy)
gui_BpfEditor_bench|BM_PasteAHundredThousand/baseline:0|BM_PasteAHundredThousand/baseline:1|break-point views: paste 100k points, under 100 ms (baseline: one pass)
gui_EventRuns_bench|BM_DeleteHalfOfAHundredThousand/score:0/baseline:0|BM_DeleteHalfOfAHundredThousand/score:0/baseline:1|markers view: delete 50k of 100k in 50 runs (baseline: one copy)
gui_EventRuns_bench|BM_DeleteHalfOfAHundredThousand/score:1/baseline:0|BM_DeleteHalfOfAHundredThousand/score:1/baseline:1|score view: the same
sdif_SdifReadFile_bench|BM_SdifReadFile/1|BM_BaselineReadSwap/1|`SdifReadFile`, one-row frames (1 x 4), 2x
sdif_SdifReadFile_bench|BM_SdifReadFile/0|BM_BaselineReadSwap/0|`SdifReadFile`, 64 x 4 frames
container_rixasdif_bench|BM_LoadSmallFrames|BM_LoadSmallFramesBaseline|`.rixa` load of a million small frames
container_rixasdif_bench|BM_ImportPlainSdif|BM_ImportPlainSdifBaseline|plain SDIF import of the same frames
ondrel_ondreledited_bench|BM_GrainWhileEdited/ms:1000/outputs:2/steady:0|BM_GrainWhileEdited/ms:1000/outputs:2/steady:1|synthesiser: a 1 s stereo grain of a sound a view edits in place (baseline: of a steady sound)
EOF

status=0
pin=""
[ -n "$CORE" ] && pin="taskset -c $CORE"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for program in $(cut -d'|' -f1 "$work/rows" | awk '!seen[$0]++'); do
  binary=$(find "$TREE/bench" -type f -name "$program" | head -n 1)
  if [ -z "$binary" ]; then
    echo "bench-table: no $program in $TREE (build the benchmarks first)" >&2
    status=1
    continue
  fi
  cases=$(awk -F'|' -v p="$program" '$1 == p { print $2; print $3 }' "$work/rows" | awk '!seen[$0]++' | paste -sd'|' -)
  echo "bench-table: $program" >&2
  $pin "$binary" --benchmark_filter="^($cases)\$" --benchmark_repetitions="$REPS" \
    --benchmark_enable_random_interleaving=true --benchmark_format=console --benchmark_color=false >"$work/$program.out" 2>"$work/$program.err" || {
    cat "$work/$program.err" >&2
    status=1
  }
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
if [ "$(git rev-parse --short HEAD)" != "$commit" ] || [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "bench-table: the checkout changed during the run (it began at commit $commit): no table" >&2
  exit 2
fi

echo "Run of $started UTC at commit $commit," \
  "$(nproc) cores, ${CORE:+pinned to core $CORE, }load average $load_before before and $load_after after;" \
  "each case $REPS times in interleaved rounds (scripts/bench-table.sh)."
echo
echo "| goal | program, code against baseline | code | baseline | ratio |"
echo "|---|---|---|---|---|"
# The console lines of each repetition: name, wall time and unit, processor time and unit, ...; the
# aggregates (_mean, _median, ...) are left out and computed here.
awk -F'|' -v work="$work" '
function ms(t, unit) { return unit == "ns" ? t / 1e6 : unit == "us" ? t / 1e3 : unit == "s" ? t * 1e3 : t }
function fmt(v) { return v >= 100 ? sprintf("%.0f", v) : v >= 10 ? sprintf("%.1f", v) : v >= 1 ? sprintf("%.2f", v) : sprintf("%.3g", v) }
function load(program,   file, line, f, n) {
  if (program in loaded) return
  loaded[program] = 1
  file = work "/" program ".out"
  while ((getline line < file) > 0) {
    if (split(line, f, " ") < 5 || f[1] !~ /^BM_/ || f[1] ~ /_(mean|median|stddev|cv)$/) continue
    n = ++count[program SUBSEP f[1]]
    times[program SUBSEP f[1] SUBSEP n] = ms(f[4] + 0, f[5])
  }
  close(file)
}
# Minimum and median of one case, into lo and mid.
function stats(program, name,   n, i, j, v, t) {
  n = count[program SUBSEP name]
  if (n == 0) { lo = mid = -1; return }
  for (i = 1; i <= n; i++) v[i] = times[program SUBSEP name SUBSEP i]
  for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
  lo = v[1]
  mid = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
{
  load($1)
  stats($1, $2); clo = lo; cmid = mid
  stats($1, $3); blo = lo; bmid = mid
  if (clo < 0 || blo < 0) { printf "| %s | `%s`, `%s` against `%s`: not run | | | |\n", $4, $1, $2, $3; next }
  printf "| %s | `%s`, `%s` against `%s` | %s / %s ms | %s / %s ms | %.2f (%.2f) |\n", $4, $1, $2, $3,
         fmt(clo), fmt(cmid), fmt(blo), fmt(bmid), cmid / bmid, clo / blo
}' "$work/rows"
exit $status
