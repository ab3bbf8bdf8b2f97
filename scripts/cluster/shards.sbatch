#!/usr/bin/env bash
# One shard of a folder per array task: task K of an array of N runs
#   velmorant-batch --shard K/N ARGS...
# where ARGS are velmorant-batch's own (--out-dir DIR and --seed S are required, so every
# task seeds its files as one run would). Array indices must be 0 to N-1:
#   sbatch --array=0-15 scripts/cluster/shards.sbatch --out-dir painted --seed 7 photos/*.jpg
# To run task K again (after a failure or scancel), keep N and pass over what is done:
#   sbatch --array=K --export=ALL,VELMORANT_SHARDS=16 scripts/cluster/shards.sbatch --skip-existing ...
# VELMORANT_BATCH names the program when it is not on PATH. Each task paints with
# --cpus-per-task threads unless --threads is given. Exit status: velmorant-batch's (0 done, 1 a file failed, 2 bad usage).
#SBATCH --job-name=velmorant-shards
#SBATCH --output=velmorant-shards-%A_%a.log
set -euo pipefail
task="${SLURM_ARRAY_TASK_ID:-}"
shards="${VELMORANT_SHARDS:-${SLURM_ARRAY_TASK_COUNT:-}}"
if [ -z "$task" ] || [ -z "$shards" ]; then
  echo "shards.sbatch: not an array task: submit it with sbatch --array=0-(N-1)" >&2
  exit 2
fi
# The task's CPUs, unless the options choose.
threads=(--threads "${SLURM_CPUS_PER_TASK:-0}")
for a in "$@"; do [[ "$a" == --threads* ]] && threads=(); done
exec "${VELMORANT_BATCH:-velmorant-batch}" --shard "$task/$shards" "${threads[@]}" "$@"
