#!/usr/bin/env bash
# velmorant-batch painting videos, from the outside: outputs by extension, frame count,
# timestamps and sound kept, reproducible frames, bad inputs and interrupted runs leaving
# no video. Clips are made here with ffmpeg from a small picture.
# Usage: test_video_batch.sh <path-to-velmorant-batch> <scratch-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
no_leftovers() { ls -A | grep -q '\.part-' && fail "a temporary video was left: $(ls -A | grep '\.part-')"; }

convert -size 320x240 plasma:red-blue -seed 3 -blur 0x1 picture.png 2>/dev/null ||
  convert -size 320x240 gradient:'#203080'-'#c08040' picture.png || exit 1
# A 24-frame pan with a sine track, and a clip with a variable frame rate.
ff -loop 1 -i picture.png -f lavfi -i sine=frequency=440:sample_rate=44100 \
  -vf "crop=160:120:'n*3':'n'" -r 24 -frames:v 24 -t 1 -pix_fmt yuv420p -c:v libx264 -c:a aac -shortest clip.mp4
ff -loop 1 -i picture.png -vf "scale=160:120,setpts='if(lt(N,4),N,4+(N-4)*3)*0.04/TB'" -frames:v 8 \
  -fps_mode passthrough -pix_fmt yuv420p -c:v libx264 vfr.mkv

# Each container; frame count, timestamps and sound kept (webm drops AAC and says so).
expect 0 "audio \(aac\) is copied unchanged" "$batch" clip.mp4 painted.mp4 --seed 1
grep -q "frame 24/24, .* frames/s" err.txt || fail "no progress line for the last frame: $(cat err.txt)"
[ "$(frames painted.mp4)" = "$(frames clip.mp4)" ] || fail "painted.mp4 has $(frames painted.mp4) frames, not $(frames clip.mp4)"
[ "$(times painted.mp4)" = "$(times clip.mp4)" ] || fail "painted.mp4's timestamps $(times painted.mp4) are not $(times clip.mp4)"
[ "$(ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 painted.mp4)" = "aac" ] ||
  fail "painted.mp4 has no AAC track"
[ "$(ffprobe -v error -select_streams v -show_entries stream=codec_name,pix_fmt -of csv=p=0 painted.mp4)" = "h264,yuv420p" ] ||
  fail "painted.mp4 is not H.264 yuv420p"
expect 0 "cannot go in a .webm file and is dropped" "$batch" clip.mp4 painted.webm --seed 1 --flow
[ "$(ffprobe -v error -select_streams v -show_entries stream=codec_name -of csv=p=0 painted.webm)" = "vp9" ] ||
  fail "painted.webm is not VP9"
[ "$(frames painted.webm)" = "24" ] || fail "painted.webm has $(frames painted.webm) frames"
expect 0 "" "$batch" vfr.mkv painted-vfr.mkv --seed 1 --independent
[ "$(times painted-vfr.mkv)" = "$(times vfr.mkv)" ] || fail "the variable frame rate was not kept: $(times painted-vfr.mkv) for $(times vfr.mkv)"
no_leftovers

# The same seed paints the same frames for every thread count; another seed others.
expect 0 "" "$batch" clip.mp4 a.mkv --seed 4 --flow --frames fa --threads 1
expect 0 "" "$batch" clip.mp4 b.mkv --seed 4 --flow --frames fb --threads 2
expect 0 "" "$batch" clip.mp4 c.mkv --seed 5 --flow --frames fc
diff -rq fa fb >/dev/null || fail "--threads 1 and 2 painted different frames"
diff -rq fa fc >/dev/null && fail "two seeds painted the same frames"
[ "$(ls fa | wc -l)" = "24" ] || fail "--frames wrote $(ls fa | wc -l) frames, not 24"
# Relief: every frame lit (none is the flat paint's), alike for every thread count.
expect 0 "" "$batch" clip.mp4 r1.mkv --seed 4 --flow --style impasto --frames fr1 --threads 1
expect 0 "" "$batch" clip.mp4 r2.mkv --seed 4 --flow --style impasto --frames fr2 --threads 2
expect 0 "" "$batch" clip.mp4 r0.mkv --seed 4 --flow --style impasto --relief 0 --frames fr0
diff -rq fr1 fr2 >/dev/null || fail "--threads 1 and 2 painted different frames with relief"
for f in fr1/*; do cmp -s "$f" "fr0/$(basename "$f")" && fail "$(basename "$f") with relief is the flat paint's"; done

# Numbered pictures in, at the rate asked.
mkdir -p numbered && for k in 1 2 3; do cp picture.png "numbered/shot_00$k.png"; done
expect 0 "" "$batch" numbered from-pictures.mp4 --seed 1 --fps 10
[ "$(times from-pictures.mp4)" = "0.000000 0.100000 0.200000" ] || fail "numbered pictures at 10 fps: $(times from-pictures.mp4)"
expect 0 "" "$batch" "numbered/shot_%03d.png" from-pattern.mp4 --seed 1
[ "$(frames from-pattern.mp4)" = "3" ] || fail "the pattern gave $(frames from-pattern.mp4) frames"

# Bad input: a reason, exit 1, no video; an output we cannot encode is refused first.
echo "not a video" > notes.mp4
expect 1 "cannot read notes.mp4: not a video" "$batch" notes.mp4 out1.mp4 --seed 1
ff -f lavfi -i sine=duration=0.5 -c:a aac sound.m4a
expect 1 "no video stream" "$batch" sound.m4a out2.mp4 --seed 1
mkdir -p gap && cp picture.png gap/1.png && cp picture.png gap/3.png
expect 1 "gap" "$batch" gap out3.mp4 --seed 1
expect 2 "is a video option" "$batch" picture.png out.png --flow
expect 1 "cannot write out4.avi: \.avi is not a kind of video that can be written" "$batch" clip.mp4 out4.avi --seed 1
for f in out1.mp4 out2.mp4 out3.mp4 out4.avi; do [ -e "$f" ] && fail "$f was written for a bad input"; done
# A truncated file paints what it has, says where it stopped, exits 1.
ff -loop 1 -i picture.png -vf "scale=160:120,noise=alls=20:allf=t" -r 24 -frames:v 24 -pix_fmt yuv420p -c:v libx264 whole.mkv
head -c $(($(stat -c %s whole.mkv) / 2)) whole.mkv > cut.mkv
expect 1 "ends early" "$batch" cut.mkv cut-painted.mp4 --seed 1
[ -s cut-painted.mp4 ] || fail "the frames before the cut were not kept"
no_leftovers

# A frame that cannot be written ends the run with its reason: exit 1, no video.
mkdir -p blocked/frame-00003.png
expect 1 "cannot write blocked/frame-00003.png" "$batch" clip.mp4 blocked.mp4 --seed 1 --frames blocked
[ -e blocked.mp4 ] && fail "a run whose frame could not be written left blocked.mp4"
no_leftovers

# Interrupted: no video, no temporary file.
ff -loop 1 -i picture.png -vf "crop=160:120:'mod(n,200)':'mod(n,200)'" -r 24 -frames:v 2400 -pix_fmt yuv420p -c:v libx264 long.mp4
"$batch" long.mp4 interrupted.mp4 --seed 1 --independent >/dev/null 2>interrupt.txt &
pid=$!
# Interrupted once it has begun painting (its first progress line), long before its end.
for _ in $(seq 100); do grep -q "frame" interrupt.txt && break; sleep 0.1; done
kill -INT "$pid"
wait "$pid"
rc=$?
[ "$rc" -ne 0 ] || fail "an interrupted run exited 0"
grep -q "interrupted" interrupt.txt || fail "an interrupted run did not say so: $(cat interrupt.txt)"
[ -e interrupted.mp4 ] && fail "an interrupted run left interrupted.mp4"
no_leftovers

finish "all video batch checks passed"
