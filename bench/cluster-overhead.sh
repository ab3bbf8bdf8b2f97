#!/usr/bin/env bash
# Prints what sharing a folder out over Slurm costs, and what a cluster for a studio's
# work would need. On a one-node cluster started here (tests/cluster/slurm-lib.sh; root and
# slurm-wlm needed): 12 pictures painted by one plain --out-dir run, then by a 4-task array
# of scripts/cluster/shards.sbatch, each timed from start (or submission) to the last
# painting, median of RUNS; the ratio is the overhead (target 1.3 or less). Then on paper:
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

for r in $(seq "$runs"); do
  rm -rf plain
  t0=$(now)
  "$batch" --out-dir plain --seed 1 "${pics[@]}" 2>/dev/null || { echo "the plain run failed"; exit 1; }
  calc "$(now) - $t0"
done | median >plain.txt

if why=$(slurm_missing); then
  echo "no Slurm cluster here: $why"
else
  slurm_start "$dir/slurm" >/dev/null || { echo "the cluster did not start"; exit 1; }
  export VELMORANT_BATCH="$batch"
  for r in $(seq "$runs"); do
    rm -rf "cluster"
    t0=$(now)
    jid=$(sbatch --parsable --output=/dev/null --array=0-3 --cpus-per-task=1 "$root/scripts/cluster/shards.sbatch" \
      --out-dir cluster --seed 1 "${pics[@]}") || exit 1
    until slurm_jobs_gone "${jid%%;*}"; do sleep 0.05; done
    calc "$(now) - $t0"
    for f in plain/*; do cmp -s "$f" "cluster/${f#plain/}" || echo "not the same bytes: $f" >&2; done
  done | median >cluster.txt
  slurm_stop
  plain=$(cat plain.txt) cluster=$(cat cluster.txt)
  printf '12 pictures of %s, median of %d runs, %d cores\n' "$size" "$runs" "$(nproc)"
  printf '  plain --out-dir run:          %6.2f s\n' "$plain"
  printf '  4-task array, one-node Slurm: %6.2f s (submission to the last task'"'"'s end)\n' "$cluster"
  printf '  overhead:                     %6.2f x (target 1.3 or less)\n' "$(calc "$cluster / $plain")"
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
