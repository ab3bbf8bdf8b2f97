#!/usr/bin/env bash
# Joins the N segments that segments.sbatch painted into OUT, without re-encoding and with
# the input's audio put back:
#   velmorant-batch --join OUT PARTS/part-0.mkv ... PARTS/part-(N-1).mkv
# Submit it to start once every segment task succeeded (video.sh does both):
#   sbatch --dependency=afterok:SEGMENTS_JOB_ID scripts/cluster/join.sbatch OUT PARTS N
# A missing part is refused before joining, so a join never writes a film with a hole.
#SBATCH --job-name=velmorant-join
#SBATCH --output=velmorant-join-%j.log
set -euo pipefail
if [ $# -ne 3 ] || ! [[ "$3" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: sbatch --dependency=afterok:JOB join.sbatch OUT PARTS N" >&2
  exit 2
fi
out="$1" parts="$2" n="$3"
batch="${VELMORANT_BATCH:-velmorant-batch}"
# The help whole first: grep -q would stop reading early, and pipefail count the broken pipe.
help=$("$batch" --help) || help=""
if ! grep -q -- '--join' <<<"$help"; then
  echo "join.sbatch: $batch cannot join video segments (no --join)" >&2
  exit 2
fi
list=()
for ((k = 0; k < n; k++)); do
  [ -f "$parts/part-$k.mkv" ] || { echo "join.sbatch: $parts/part-$k.mkv is missing" >&2; exit 1; }
  list+=("$parts/part-$k.mkv")
done
exec "$batch" --join "$out" "${list[@]}"
