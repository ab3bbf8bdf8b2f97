#!/usr/bin/env bash
# A video shared out over a real one-node Slurm cluster with scripts/cluster/video.sh: a
# 3-task array of segments, then the join that waits for them (afterok). The parts and the
# joined film must hold, frame for frame, what the same --segment and --join commands
# painted one after another on one machine, and the film keeps the input's audio.
# Skipped (exit 77), saying why, where the machine lacks root, Slurm, ffmpeg, or a
# velmorant-batch that paints video segments.
# Usage: test_slurm_video.sh <path-to-velmorant-batch> <scratch-dir>
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
batch="$(realpath "$1")"
dir="$2"
# shellcheck source=slurm-lib.sh
source "$here/slurm-lib.sh"
skip() { echo "SKIP: $*"; exit 77; }
if why=$(slurm_missing); then skip "cannot start a Slurm cluster here: $why"; fi
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null || skip "ffmpeg is missing"
help=$("$batch" --help)
grep -q -- '--segment' <<<"$help" && grep -q -- '--join' <<<"$help" || skip "velmorant-batch has no --segment and --join"
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
trap slurm_stop EXIT
trap 'exit 130' INT TERM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=12:duration=3 -f lavfi -i sine=frequency=440:duration=3 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest clip.mp4 || exit 1
# The frames of a file, one checksum a frame.
frames() { ffmpeg -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#'; }

# One machine: the same commands one after another.
mkdir -p one/out.mp4.parts
for k in 0 1 2; do
  "$batch" clip.mp4 "one/out.mp4.parts/part-$k.mkv" --segment "$k/3" --seed 3 2>"one-$k.log" ||
    { echo "FAIL: segment $k on one machine: $(cat "one-$k.log")"; exit 1; }
done
"$batch" --join one/out.mp4 one/out.mp4.parts/part-{0,1,2}.mkv 2>one-join.log ||
  { echo "FAIL: the join on one machine: $(cat one-join.log)"; exit 1; }

slurm_start "$dir/slurm" || { echo "FAIL: the cluster did not start"; exit 1; }
export VELMORANT_BATCH="$batch"
mkdir cluster
ids=$(SBATCH_OUTPUT="$dir/cluster/%x-%A_%a.log" bash "$root/scripts/cluster/video.sh" 3 clip.mp4 cluster/out.mp4 --seed 3) ||
  { echo "FAIL: video.sh: $ids"; exit 1; }
segments=$(sed -n 's/^segments: job \([0-9]*\);.*/\1/p' <<<"$ids")
join=$(sed -n 's/.*join: job \([0-9]*\)$/\1/p' <<<"$ids")
[ -n "$segments" ] && [ -n "$join" ] || { echo "FAIL: video.sh did not name its jobs: $ids"; exit 1; }
slurm_wait 150 slurm_jobs_gone || fail "the jobs did not end: $(squeue)"
state() { scontrol -o show job "$1" | grep -o 'JobState=[A-Z_]*' | cut -d= -f2 | sort -u; }
[ "$(state "$segments")" = COMPLETED ] || fail "segments: $(state "$segments"): $(cat cluster/*.log)"
[ "$(state "$join")" = COMPLETED ] || fail "join: $(state "$join"): $(cat cluster/*.log)"
for f in out.mp4.parts/part-0.mkv out.mp4.parts/part-1.mkv out.mp4.parts/part-2.mkv out.mp4; do
  [ "$(frames "cluster/$f")" = "$(frames "one/$f")" ] || fail "cluster/$f: not the frames one machine painted"
done
[ "$(frames one/out.mp4 | wc -l)" -eq 36 ] || fail "the joined film has $(frames one/out.mp4 | wc -l) frames, not 36"
ffprobe -v error -select_streams a -show_entries stream=codec_type -of csv=p=0 cluster/out.mp4 | grep -q audio ||
  fail "the joined film lost the input's audio"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); the cluster's logs: $dir/slurm/logs"
  exit 1
fi
echo "video segments on Slurm: all checks passed"
