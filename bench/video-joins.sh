#!/usr/bin/env bash
# How much a join between video segments stands out: the temporal warping error of each
# pair of frames across a join against the mean over the pairs within the segments, for a
# film painted as N segments (velmorant-batch --segment, default warm-up) and joined.
# Prints one line a join and the ratio (the target: at most 1.5).
# Usage: bench/video-joins.sh build [CLIP] [N] [velmorant-batch options]
#   without CLIP: a 4 s 320x240 pan over a test pattern made with ffmpeg.
set -euo pipefail
build="$(realpath "${1:?usage: video-joins.sh build [CLIP] [N] [options]}")"
clip="${2:-}"
n="${3:-3}"
shift $(($# < 3 ? $# : 3))
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ -z "$clip" ]; then
  ffmpeg -v error -f lavfi -i testsrc2=size=640x480:rate=24:duration=4 \
    -vf "crop=320:240:'n*2':'n'" -pix_fmt yuv420p -c:v libx264 "$work/clip.mp4"
  clip="$work/clip.mp4"
fi
clip="$(realpath "$clip")"
cd "$work"
mkdir src
ffmpeg -v error -i "$clip" -map 0:v src/%05d.png
frames=$(ls src | wc -l)
for ((k = 0; k < n; k++)); do
  "$build/velmorant-batch" "$clip" "part-$k.mkv" --segment "$k/$n" --seed 7 --frames out "$@" 2>/dev/null
done
# The warping error over frames a..b (1-based): source and painting copied as a sequence.
error() {
  rm -rf s o && mkdir s o
  local i j=1
  for ((i = $1; i <= $2; i++, j++)); do
    ln -s "$work/src/$(printf %05d "$i").png" "s/$(printf %05d "$j").png"
    ln -s "$work/out/frame-$(printf %05d "$i").png" "o/$(printf %05d "$j").png"
  done
  "$build/bench_video_flicker" s o | sed -n 's/.*warping error \([0-9.]*\).*/\1/p' | tail -1
}
within_sum=0 within_pairs=0 joins=""
for ((k = 0; k < n; k++)); do
  first=$((k * frames / n + 1)) last=$(((k + 1) * frames / n))
  e=$(error "$first" "$last")
  within_sum=$(echo "$within_sum + $e * ($last - $first)" | bc -l)
  within_pairs=$((within_pairs + last - first))
  [ "$k" -gt 0 ] && joins="$joins $(error $((first - 1)) "$first"):$((first - 1))"
done
mean=$(echo "$within_sum / $within_pairs" | bc -l)
printf 'clip %s, %d frames, %d segments\n' "$clip" "$frames" "$n"
printf 'mean warping error within segments: %.6f\n' "$mean"
worst=0
for j in $joins; do
  e=${j%%:*}
  printf 'join after frame %d: %.6f (%.2f times the mean)\n' "${j##*:}" "$e" "$(echo "$e / $mean" | bc -l)"
  worst=$(echo "if ($e > $worst) $e else $worst" | bc -l)
done
printf 'worst join / mean within: %.2f (target at most 1.5)\n' "$(echo "$worst / $mean" | bc -l)"
