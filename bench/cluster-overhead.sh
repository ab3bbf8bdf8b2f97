#!/usr/bin/env bash
# Prints what sharing a folder out over Slurm costs, and what a cluster for a studio's
# work would need. On a one-node cluster started here (tests/cluster/slurm-lib.sh; root and
# slurm-wlm needed): 12 pictures painted by one plain --out-dir run, then by a 4-task array
# of scripts/cluster/shards.sbatch, each timed from start (or submission) to the last
# painting, median of RUNS; the ratio is the overhead (target 1.3 or less). The same shards
# run side by side without Slurm tell Slurm's own part. Then on paper:
# one 12-megapixel photo's time on one core (and with every core), and the nodes that paint
# 50,000 of them in 8 hours; the same for a two-hour 1080p film from a 1080p frame's time.
# Usage: bench/cluster-overhead.sh <velmorant-batch> [RUNS=3] [WxH of the 12 pictures=640x480]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
batch="$(realpath "$1")"
runs="${2:-3}"
size="${3:-640x480}"
source "$root/tests/cluster/slurm-lib.sh"
dir=$(mktemp -d /tmp/velmorant-cluster-bench.XXXXXX)
trap 'slurm_stop; rm -rf "$dir"' EXIT
trap 'exit 130' INT TERM
cd "$dir" || exit 1

now() { date +%s.%N; }
calc() { awk "BEGIN { print $* }"; }
# Seconds and peak memory (KB) of one run of the command.
timed() {
  python3 -c 'import resource, subprocess, sys, time
t = time.monotonic(); subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print(time.monotonic() - t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

mkdir pics
convert -size "$size" -seed 5 plasma:fractal base.ppm || exit 1
for i in $(seq 1 12); do
  convert base.ppm -modulate 100,100,$((i * 16)) -fill '#f0e020' -draw "circle $((i * 30)),90 $((i * 30 + 25)),90" \
    "pics/pic-$(printf %02d "$i").png" || exit 1
done
mapfile -t pics < <(printf '%s\n' pics/* | LC_ALL=C sort)

plain_run() {
  rm -rf plain
  local t0
  t0=$(now)
  "$batch" --out-dir plain --seed 1 "${pics[@]}" 2>/dev/null || { echo "the plain run failed" >&2; exit 1; }
  calc "$(now) - $t0" >>plain.txt
}
# The array's own work without Slurm: the 4 shards, as many at once as there are cores.
shards_run() {
  rm -rf direct
  local t0
  t0=$(now)
  printf '%s\n' 0 1 2 3 | xargs -P "$(nproc)" -I{} "$batch" --out-dir direct --seed 1 --threads 1 --shard {}/4 \
    "${pics[@]}" 2>/dev/null || { echo "a shard failed" >&2; exit 1; }
  calc "$(now) - $t0" >>direct.txt
}
if why=$(slurm_missing); then
  echo "no Slurm cluster here: $why"
  plain_run
  printf '12 pictures of %s, plain --out-dir run: %.2f s\n' "$size" "$(cat plain.txt)"
else
  slurm_start "$dir/slurm" >/dev/null || { echo "the cluster did not start"; exit 1; }
  export VELMORANT_BATCH="$batch"
  # Turn about, so that the machine's other load weighs on both alike.
  for r in $(seq "$runs"); do
    plain_run
    shards_run
    rm -rf cluster
    t0=$(now)
    jid=$(sbatch --parsable --output=/dev/null --array=0-3 --cpus-per-task=1 "$root/scripts/cluster/shards.sbatch" \
      --out-dir cluster --seed 1 "${pics[@]}") || exit 1
    until slurm_jobs_gone "${jid%%;*}"; do sleep 0.05; done
    calc "$(now) - $t0" >>cluster.txt
    for f in plain/*; do cmp -s "$f" "cluster/${f#plain/}" || echo "not the same bytes: $f" >&2; done
  done
  slurm_stop
  plain=$(median <plain.txt) cluster=$(median <cluster.txt) direct=$(median <direct.txt)
  printf '12 pictures of %s, median of %d runs, %d cores\n' "$size" "$runs" "$(nproc)"
  printf '  plain --out-dir run (every core on each picture): %6.2f s\n' "$plain"
  printf '  4-task array, one core a task, one-node Slurm:    %6.2f s (submission to the last task'"'"'s end)\n' "$cluster"
  printf '  the same 4 shards without Slurm, one core each:   %6.2f s (difference, Slurm'"'"'s own part: %+.2f s)\n' "$direct" \
    "$(calc "$cluster - $direct")"
  printf '  overhead:                                         %6.2f x (target 1.3 or less)\n' "$(calc "$cluster / $plain")"
fi

# On paper. A node paints one file per core at once (memory permitting), at one core's speed.
convert "$root/docs/example-source.png" -resize '4000x3000!' -attenuate 0.3 +noise Gaussian photo12.png || exit 1
convert "$root/docs/example-source.png" -resize '1920x1080!' -attenuate 0.3 +noise Gaussian frame1080.png || exit 1
read -r photo1 photoKb < <(timed "$batch" photo12.png out12.png --seed 1 --threads 1)
read -r photoAll _ < <(timed "$batch" photo12.png out12.png --seed 1)
read -r frame1 frameKb < <(timed "$batch" frame1080.png out1080.png --seed 1 --threads 1)
night=$((8 * 3600))
photos=50000 frames=$((2 * 3600 * 24))
echo "On paper, 8 hours ($night s), nodes painting one file per core at this machine's core speed:"
printf '  a 12-megapixel photo: %.1f s on one core, %.1f s with %d; %.0f MB each\n' "$photo1" "$photoAll" "$(nproc)" \
  "$(calc "$photoKb / 1024")"
printf '  a 1080p frame, painted as a still (per-frame times come with video painting): %.1f s on one core, %.0f MB\n' \
  "$frame1" "$(calc "$frameKb / 1024")"
# Whole nodes: the work in core-seconds over a node's core-seconds in the night, rounded up.
nodes() { awk -v n="$1" -v t="$2" -v c="$3" -v s="$night" 'BEGIN { x = n * t / (c * s); printf "%d", (x == int(x)) ? x : int(x) + 1 }'; }
for cores in 16 32 64; do
  printf '  %2d-core nodes: 50,000 photos need %d (%.0f GB of memory a node); a two-hour 24 fps film (%d frames) %d\n' \
    "$cores" "$(nodes "$photos" "$photo1" "$cores")" "$(calc "$photoKb * $cores / 1048576")" "$frames" \
    "$(nodes "$frames" "$frame1" "$cores")"
done
