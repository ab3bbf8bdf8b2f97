#!/usr/bin/env bash
# Paints a video over a Slurm cluster: N segment tasks, then a join that starts only when
# every segment succeeded (afterok). Prints the two job ids.
#   scripts/cluster/video.sh N IN OUT --seed S [velmorant-batch options]
# The segments go to OUT's folder as OUT.parts/part-K.mkv. Extra sbatch options (partition,
# time, cpus) come from SBATCH_* variables, e.g. SBATCH_PARTITION=long SBATCH_TIMELIMIT=8:00:00.
set -euo pipefail
if [ $# -lt 3 ] || ! [[ "$1" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: video.sh N IN OUT --seed S [velmorant-batch options]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
n="$1" in="$2" out="$3"
shift 3
parts="$out.parts"
segments=$(sbatch --parsable --array="0-$((n - 1))" "$here/segments.sbatch" "$in" "$parts" "$@")
segments="${segments%%;*}"  # --parsable adds ";cluster" on a federation
join=$(sbatch --parsable --dependency="afterok:$segments" --kill-on-invalid-dep=yes "$here/join.sbatch" "$out" "$parts" "$n")
echo "segments: job $segments; join: job ${join%%;*}"
