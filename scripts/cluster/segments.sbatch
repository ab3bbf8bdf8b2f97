#!/usr/bin/env bash
# One segment of a video per array task: task K of an array of N runs
#   velmorant-batch IN PARTS/part-K.mkv --segment K/N ARGS...
# with velmorant-batch's own options as ARGS (--seed S is required, so every segment paints
# as one run would). PARTS/part-0.mkv ... part-(N-1).mkv are what join.sbatch joins; video.sh
# submits both. Array indices must be 0 to N-1; VELMORANT_SHARDS keeps N when one task is
# submitted again; VELMORANT_BATCH names the program when it is not on PATH.
#SBATCH --job-name=velmorant-segments
#SBATCH --output=velmorant-segments-%A_%a.log
set -euo pipefail
task="${SLURM_ARRAY_TASK_ID:-}"
segments="${VELMORANT_SHARDS:-${SLURM_ARRAY_TASK_COUNT:-}}"
if [ -z "$task" ] || [ -z "$segments" ] || [ $# -lt 2 ]; then
  echo "usage: sbatch --array=0-(N-1) segments.sbatch IN PARTS [velmorant-batch options]" >&2
  exit 2
fi
batch="${VELMORANT_BATCH:-velmorant-batch}"
# The help whole first: grep -q would stop reading early, and pipefail count the broken pipe.
help=$("$batch" --help) || help=""
if ! grep -q -- '--segment' <<<"$help"; then
  echo "segments.sbatch: $batch cannot paint video segments (no --segment)" >&2
  exit 2
fi
in="$1" parts="$2"
shift 2
# The task's CPUs, unless the options choose.
threads=(--threads "${SLURM_CPUS_PER_TASK:-0}")
for a in "$@"; do [[ "$a" == --threads* ]] && threads=(); done
mkdir -p "$parts"
exec "$batch" "$in" "$parts/part-$task.mkv" --segment "$task/$segments" "${threads[@]}" "$@"
