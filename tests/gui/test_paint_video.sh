# "Paint Video...": a short clip painted with the default Paintly settings and the
# program's seed writes the frames velmorant-batch writes with that seed; the window takes
# the video's size, the canvas ends with the last frame's painting (saved, equal to the
# batch tool's last frame; one undo step) and the status line counts the frames. An
# output name that is no video, or an input that is no video, brings an alert and paints
# nothing. A long run stopped with Escape, or with Cancel, leaves no video and the
# program answers.
# Usage: bash test_paint_video.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
find_batch
STATUS="$SCRATCH/status.txt"
SEED=7
ff() { ffmpeg -v error -nostdin -y "$@"; }
frames() { ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
status_says() { grep -qF "$1" "$STATUS"; }
cd "$SCRATCH"
ff -f lavfi -i "testsrc=size=160x120:rate=10" -frames:v 20 -pix_fmt yuv420p -c:v libx264 clip.mp4 || fail "ffmpeg made no clip"
# Long enough to cancel: noise that changes everywhere in every frame.
ff -f lavfi -i "nullsrc=size=400x300:rate=25,geq=random(1)*255:random(2)*255:random(3)*255" -frames:v 300 \
  -pix_fmt yuv420p -c:v libx264 -crf 40 long.mp4 || fail "ffmpeg made no long clip"
echo "not a video" >notvideo.mp4

start_x
start_app VELMORANT_SEED=$SEED VELMORANT_THREADS=2 VELMORANT_STATUS_FILE="$STATUS"

# Refused before anything is painted: an output that is no video, an input that is none.
before=$(toplevels)
open_chooser alt+v "Open Video?"
choose_file "Open Video?" clip.mp4
choose_file "Save Video?" bad.avi
expect_alert "$before" "Can't paint the video"
check "nothing is written for bad.avi" test ! -e bad.avi
before=$(toplevels)
open_chooser alt+v "Open Video?"
choose_file "Open Video?" notvideo.mp4
choose_file "Save Video?" ""
expect_alert "$before" "cannot read $SCRATCH/notvideo.mp4"
check "nothing is written for a file that is no video" test ! -e painted.mp4

# The clip, to the proposed painted.mp4.
open_chooser alt+v "Open Video?"
choose_file "Open Video?" clip.mp4
choose_file "Save Video?" ""
check "the run ends saying what it painted" poll 120 status_says "Painted painted.mp4: 20 frames"
check "the window takes the video's size" poll 10 has_size "$MAIN" 320 $((120 + 25 + STATUS_H))
check "the title names the video" test "$(xdotool getwindowname "$MAIN")" = "Velmorant - clip.mp4"
check "painted.mp4 has the clip's 20 frames" test "$(frames painted.mp4)" = 20
"$BATCH" clip.mp4 batch.mp4 --seed $SEED --threads 2 2>batch.err || fail "velmorant-batch failed: $(cat batch.err)"
ff -i painted.mp4 -f framemd5 painted.md5 && ff -i batch.mp4 -f framemd5 batch.md5 || fail "ffmpeg could not decode"
# The same frames; the core's paint was seen to differ by a hair between two runs of
# the same settings (about 45 dB, where another seed gives under 20): that is allowed
# and logged, anything more is not.
same_as_batch() {
  cmp -s <(grep -v '^#' painted.md5) <(grep -v '^#' batch.md5) && return 0
  local psnr
  psnr=$(ffmpeg -nostdin -i painted.mp4 -i batch.mp4 -lavfi "[0:v][1:v]psnr" -f null - 2>&1 |
    grep -o 'min:[0-9.]*' | tail -n1 | cut -d: -f2)
  log "note: not the same bytes as velmorant-batch; lowest frame PSNR ${psnr:-none} dB"
  awk -v p="${psnr:-0}" 'BEGIN { exit !(p >= 35) }'
}
check "its frames are velmorant-batch's with the same seed" same_as_batch

save_painting last.bmp
# The video is lossy: the painting kept is the one nearest its last frame, not its first.
ff -i painted.mp4 -vf "select=eq(n\\,19)" -frames:v 1 decoded20.png && ff -i painted.mp4 -frames:v 1 decoded1.png ||
  fail "ffmpeg could not take frames out"
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -E 's/.*\((.*)\).*/\1/'; }
near_last() {
  local last first
  last=$(rmse last.bmp decoded20.png) first=$(rmse last.bmp decoded1.png)
  log "difference from the last frame $last, from the first $first"
  awk -v l="$last" -v f="$first" 'BEGIN { exit !(l < f && l < 0.12) }'
}
check "the painting kept is the last frame's" near_last
view_origins 160
expect_screen 10 "the canvas shows it" shot-vs-bmp "$CANVAS_X" "$CANVAS_Y" "$SCRATCH/last.bmp"
keys "$MAIN" ctrl+z
check "the video's painting is one undo step" poll 5 status_says "Undid one step"
keys "$MAIN" ctrl+z
check "and only one" poll 5 status_says "Nothing to undo"

# A long run: the question about the painting changed by Undo comes first; Escape stops
# the run once frames show, and no video is left behind.
open_chooser alt+v "Open Video?"
choose_file "Open Video?" long.mp4
choose_file "Save Video?" cancelled.mp4
answer_question alt+d
poll 30 has_size "$MAIN" 800 $((300 + 25 + STATUS_H)) || fail "the window did not take the long video's size"
view_origins 400
BAR_X=$((CANVAS_X + 800 - 260)) BAR_Y=$((CANVAS_Y - 25))
bar_shows() { shot_check shot-has-color "$BAR_X" "$BAR_Y" 190 25 0 0 255; }
check "the progress bar shows while the video is painted" poll 60 bar_shows
xdotool mousemove --window "$MAIN" 100 100 key --window "$MAIN" Escape 2>/dev/null
check "Escape stops it" poll 60 grep -q "Video stopped." stdout.txt
check "the status line says where" poll 5 grep -qE "Video stopped at frame [0-9]+ of 300" "$STATUS"
check "no video is left" test -z "$(ls -A | grep -i cancelled)"
check "the bar goes away" poll 10 not bar_shows
save_painting after.bmp
check "the program still answers" test "$("$PY" "$PIXELS" size after.bmp)" = "400 300"

# Once more, stopped with the Cancel button (held a moment, as a person clicks).
: >stdout.txt
open_chooser alt+v "Open Video?"
choose_file "Open Video?" long.mp4
choose_file "Save Video?" cancelled.webm
check "the bar shows again" poll 60 bar_shows
xdotool mousemove --window "$MAIN" $((800 - 37)) 12 mousedown 1 sleep 0.3 mouseup 1 2>/dev/null
check "Cancel stops it" poll 60 grep -q "Video stopped." stdout.txt
check "no video is left" test -z "$(ls -A | grep -i cancelled)"

keys "$MAIN" alt+q
answer_question alt+d
wait_app_exit 10 || fail "the program did not end after Alt+q"
check "the program ended with status 0" test "$APP_STATUS" = 0
log "PASS"
