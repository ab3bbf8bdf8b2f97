#!/usr/bin/env bash
# velmorant-batch painting a video in segments and joining them: segments hold only their
# frames (the warm-up is painted, not written), keep the input's timestamps and each its
# share of the audio; joined, they give the whole run's frame count, timestamps and audio;
# where the warm-up reaches a full repaint, a segment's frames are the whole run's. Bad
# segment options and missing, mismatched or misordered parts are refused.
# Usage: test_video_segments.sh <path-to-velmorant-batch> <scratch-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
audio_packets() { ffprobe -v error -select_streams a:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }

# A 24-frame pan with a sine track, and the same pan smaller.
ff -f lavfi -i testsrc=size=320x240:rate=24:duration=1 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 \
  -vf "crop=160:120:'n*3':'n'" -pix_fmt yuv420p -c:v libx264 -c:a aac clip.mp4
ff -i clip.mp4 -vf scale=80:60 -c:v libx264 -pix_fmt yuv420p -c:a copy small.mp4

# The whole run, then three segments with key frames every 4 frames and a 4-frame warm-up:
# every segment starts its history at a key frame, so it paints what the whole run paints.
expect 0 "" "$batch" clip.mp4 whole.mkv --seed 2 --keyframe-every 4 --frames fw
for k in 0 1 2; do
  expect 0 "" "$batch" clip.mp4 "part-$k.mkv" --segment "$k/3" --warmup 4 --seed 2 --keyframe-every 4 --frames "fs$k"
  [ "$(frames "part-$k.mkv")" = 8 ] || fail "part-$k.mkv has $(frames "part-$k.mkv") frames, not 8: the warm-up was written"
  [ "$(ls "fs$k" | wc -l)" = 8 ] || fail "segment $k wrote $(ls "fs$k" | wc -l) --frames pictures, not 8"
  for f in "fs$k"/*; do cmp -s "$f" "fw/$(basename "$f")" || fail "segment $k's $(basename "$f") is not the whole run's"; done
done
[ "$(ls fs1 | head -1)" = frame-00009.png ] || fail "segment 1's frames are not numbered from 9: $(ls fs1 | head -1)"
# So does a segment painted with relief, lit alike.
expect 0 "" "$batch" clip.mp4 whole-relief.mkv --seed 2 --keyframe-every 4 --style impasto --frames frw
expect 0 "" "$batch" clip.mp4 part-relief.mkv --segment 1/3 --warmup 2 --seed 2 --keyframe-every 4 --style impasto --frames frs
for f in frs/*; do cmp -s "$f" "frw/$(basename "$f")" || fail "segment 1's $(basename "$f") with relief is not the whole run's"; done
all_parts="$(times part-0.mkv) $(times part-1.mkv) $(times part-2.mkv)"
[ "$all_parts" = "$(times whole.mkv)" ] || fail "the parts' timestamps $all_parts are not the whole run's $(times whole.mkv)"
parts_audio=$(($(audio_packets part-0.mkv) + $(audio_packets part-1.mkv) + $(audio_packets part-2.mkv)))
[ "$parts_audio" = "$(audio_packets clip.mp4)" ] || fail "the parts hold $parts_audio audio packets, the input $(audio_packets clip.mp4)"

# Joined: the whole run's frame count and timestamps, and the input's audio, packet for packet.
expect 0 "" "$batch" --join joined.mkv part-0.mkv part-1.mkv part-2.mkv
[ "$(times joined.mkv)" = "$(times whole.mkv)" ] || fail "joined.mkv's timestamps $(times joined.mkv) are not $(times whole.mkv)"
expect 0 "" "$batch" --join joined.mp4 part-0.mkv part-1.mkv part-2.mkv
[ "$(frames joined.mp4)" = 24 ] || fail "joined.mp4 has $(frames joined.mp4) frames, not 24"
[ "$(audio_packets joined.mp4)" = "$(audio_packets clip.mp4)" ] || fail "joined.mp4 has $(audio_packets joined.mp4) audio packets, not $(audio_packets clip.mp4)"
ffmpeg -v error -i joined.mp4 -f null - 2>decode.txt && [ ! -s decode.txt ] || fail "joined.mp4 does not decode cleanly: $(cat decode.txt)"
cmp -s <(ffmpeg -v error -i joined.mkv -map 0:v -f framemd5 - | grep -v '^#' | cut -d, -f6) \
  <(ffmpeg -v error -i joined.mp4 -map 0:v -f framemd5 - | grep -v '^#' | cut -d, -f6) ||
  fail "joined.mp4 and joined.mkv hold different frames"

# Bad segments: usage errors (exit 2), nothing written.
for bad in 3/3 1/0 a/3 -1/3 1 1/3/4 ""; do
  expect 2 "--segment" "$batch" clip.mp4 bad.mkv --segment "$bad" --seed 1
done
expect 2 "video option" "$batch" clip.mp4 bad.png --segment 0/2 --seed 1
expect 2 "needs --seed" "$batch" clip.mp4 bad.mkv --segment 0/2
expect 2 "--warmup is for --segment" "$batch" clip.mp4 bad.mkv --warmup 3 --seed 1
expect 2 "" "$batch" clip.mp4 bad.mkv --segment 0/2 --warmup -1 --seed 1
expect 1 "holds none of its 24 frames" "$batch" clip.mp4 bad.mkv --segment 30/40 --seed 1
[ -e bad.mkv ] && fail "a refused segment wrote bad.mkv"

# Bad joins: a reason, exit 1, no output and no temporary file left.
expect 1 "part-3.mkv is missing" "$batch" --join bad.mp4 part-0.mkv part-1.mkv part-2.mkv part-3.mkv
expect 2 "" "$batch" --join bad.mp4
expect 2 "OUT must be" "$batch" --join bad.png part-0.mkv
expect 1 "does not follow" "$batch" --join bad.mp4 part-1.mkv part-0.mkv
expect 0 "" "$batch" small.mp4 small-part.mkv --segment 1/3 --seed 2
expect 1 "small-part.mkv does not fit part-0.mkv: its frames are 80 x 60, not 160 x 120" \
  "$batch" --join bad.mp4 part-0.mkv small-part.mkv part-2.mkv
echo "not a video" >junk.mkv
expect 1 "cannot read junk.mkv" "$batch" --join bad.mp4 part-0.mkv junk.mkv
[ -e bad.mp4 ] && fail "a refused join wrote bad.mp4"
ls -A | grep -q '\.join-' && fail "a temporary join was left: $(ls -A | grep '\.join-')"

finish "video segments and joins: all checks passed"
