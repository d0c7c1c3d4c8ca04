#!/bin/sh
# A tovel box opened on 60 minutes of stereo sound in the runner, as a user opens it: the buffer~
# reads the sound, then the box is made, shows it in its audio view (a lane per channel, its
# bounds fitted) and is drawn. Its cost is the processor time of that run less the time of the
# same run without the box, round by round (the two runs interleaved, pinned to one core when
# CORE is set); printed beside one SSE min/max pass over the same frames, as
# gui_WaveSummary_bench measures it (BM_MinMaxBaseline), minimum and median of the rounds.
#
#   scripts/bench-buffer-view.sh                 the Release tree in build/release, 5 rounds
#   CORE=3 ROUNDS=7 scripts/bench-buffer-view.sh
#   TREE=build/other MINUTES=10 scripts/bench-buffer-view.sh
#
# It needs the runner (target rixahost) and the benchmark built in the tree, and python3 to write
# the sound (16-bit, 44.1 kHz, about 10 MB a minute) into a temporary folder.
set -e
cd "$(dirname "$0")/.."
TREE=${TREE:-build/release}
ROUNDS=${ROUNDS:-5}
MINUTES=${MINUTES:-60}
CORE=${CORE:-}
runner=$TREE/bin/rixahost
bench=$(find "$TREE/bench" -type f -name gui_WaveSummary_bench | head -n 1)
if [ ! -x "$runner" ] || [ -z "$bench" ]; then
  echo "bench-buffer-view: build rixahost and gui_WaveSummary_bench in $TREE first" >&2
  exit 1
fi
pin=""
[ -n "$CORE" ] && pin="taskset -c $CORE"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tone with a slow swell on the left, its inverse at half on the right: a second at one of 32
# levels, written again and again.
python3 - "$work/long.wav" "$MINUTES" <<'EOF'
import array, math, sys, wave
path, minutes = sys.argv[1], int(sys.argv[2])
rate = 44100
tone = [math.sin(2 * math.pi * 441 * i / rate) for i in range(rate)]
seconds = []
for k in range(32):
    level = 0.05 + 0.9 * k / 31
    frames = array.array("h", [0]) * (2 * rate)
    frames[0::2] = array.array("h", (int(32767 * level * v) for v in tone))
    frames[1::2] = array.array("h", (int(-16383 * level * v) for v in tone))
    if sys.byteorder == "big":
        frames.byteswap()
    seconds.append(frames.tobytes())
with wave.open(path, "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(rate)
    for second in range(minutes * 60):
        w.writeframes(seconds[int(15.5 + 15.5 * math.sin(second / 30.0))])
EOF

cat >"$work/read.patch" <<'EOF'
new sound buffer~ long
send sound read long.wav
advance 300
EOF
cat >"$work/box.patch" <<'EOF'
new sound buffer~ long
send sound read long.wav
new snd tovel @name long
resize snd 1000 200
advance 300
draw snd box.png
EOF

# Processor time (user + system, seconds) of one run of a script.
cpu() {
  /usr/bin/time -f '%U %S' -o "$work/time" $pin "$runner" --strict --out "$work" "$work/$1" >"$work/$1.out" 2>&1 || {
    cat "$work/$1.out" >&2
    exit 1
  }
  awk '{ printf "%.3f\n", $1 + $2 }' "$work/time"
}
round=1
while [ "$round" -le "$ROUNDS" ]; do
  without=$(cpu read.patch)
  with=$(cpu box.patch)
  echo "$with $without" | awk '{ printf "%.3f\n", $1 - $2 }' >>"$work/box"
  round=$((round + 1))
done
frames=$((MINUTES * 60 * 44100))
$pin "$bench" --benchmark_filter="^BM_MinMaxBaseline/$frames\$" --benchmark_repetitions="$ROUNDS" \
  --benchmark_format=console --benchmark_color=false 2>/dev/null |
  awk '$1 ~ /^BM_/ && $1 !~ /_(mean|median|stddev|cv)$/ { print ($5 == "ms" ? $4 / 1000 : $4) }' >"$work/pass"

# Minimum and median of a column of numbers.
stats() { sort -g "$1" | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f\n", v[1], m }'; }
set -- $(stats "$work/box") $(stats "$work/pass")
echo "A tovel box opened on $MINUTES min of stereo sound in the runner, $ROUNDS rounds${CORE:+ pinned to core $CORE}," \
  "at commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet HEAD 2>/dev/null || echo ' with uncommitted changes'):"
echo "box: $1 s min, $2 s median; one SSE min/max pass over both channels: $3 s min, $4 s median;" \
  "ratio of the medians $(echo "$2 $4" | awk '{ printf "%.2f", $1 / $2 }') (of the minimums $(echo "$1 $3" | awk '{ printf "%.2f", $1 / $2 }'))"
