# Painting with the mouse as a person does: a "Points" stroke dragged across two colour
# areas, a "Lines" dab whose direction and size come from a right-button line, and the
# automatic "&Paint" pass. Each painting is saved and read back, and the canvas on the
# screen must show exactly what was saved. The program runs with a fixed seed, so the
# automatic pass must equal velmorant-batch's with the same settings and seed (mouse
# strokes draw no random numbers).
# Usage: bash test_brush_stroke.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 120 90
SEED=777
find_batch
start_x
start_app VELMORANT_SEED=$SEED

load_picture pic.bmp 120 90
open_dialog b "Brush Dialog"

# "Size" 6: focus the slider through its value box (a click there does not move it),
# then four steps down with the arrow key.
click "$DIALOG" 25 90
xdotool key --window "$DIALOG" Left Left Left Left 2>/dev/null

# 1. A left-button stroke with "Points" along canvas row 20, from the red area into the
# green one. Half-way, the source view marks the pointer with a red square.
# The canvas keeps only the last mouse event it has not drawn yet, so a drag faster than
# the drawing (a sanitizer build, a busy machine) skips dabs: each step waits for its dab.
stroke_to() {
  canvas_move "$1" 20
  poll 10 not shot_check shot-solid $((CANVAS_X + $1 - 1)) $((CANVAS_Y + 19)) 2 2 0 0 0 ||
    fail "no dab showed at ($1, 20)"
}
canvas_move 20 20
xdotool mousedown 1 2>/dev/null
stroke_to 20
for x in $(seq 26 6 62); do stroke_to "$x"; done
expect_screen 10 "a red marker follows the stroke on the source view" shot-marker $((SOURCE_X + 62)) $((SOURCE_Y + 20))
for x in $(seq 68 6 110); do stroke_to "$x"; done
xdotool mouseup 1 2>/dev/null
expect_screen 10 "the marker is gone after the release" shot-vs-bmp "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/pic.bmp"
save_painting points.bmp
check "the stroke is painted where it went, in the source colours" \
  "$PY" "$PIXELS" stroke "$SCRATCH/points.bmp" "$SCRATCH/pic.bmp" 20 20 110 20 5
expect_screen 10 "the canvas shows the saved painting" shot-vs-bmp "$CANVAS_X" "$CANVAS_Y" "$SCRATCH/points.bmp"

# 2. "Lines" with "&Edge Clipping" off: a right-button line up and to the right sets the
# direction (45 degrees) and the size (its length, 28); then one press paints one line
# like it, centred on the pointer.
load_picture pic.bmp 120 90
expect_screen 10 "a new load starts a black painting" shot-solid "$CANVAS_X" "$CANVAS_Y" 120 90 0 0 0
xdotool mousemove --window "$DIALOG" 200 20 key --window "$DIALOG" alt+l 2>/dev/null
click "$DIALOG" 70 57
canvas_move 30 70
xdotool mousedown 3 2>/dev/null
for i in $(seq 2 2 20); do canvas_move $((30 + i)) $((70 - i)); done
expect_screen 10 "the right button drags a red direction line" \
  shot-red-line $((CANVAS_X + 30)) $((CANVAS_Y + 69)) $((CANVAS_X + 50)) $((CANVAS_Y + 49))
xdotool mouseup 3 2>/dev/null
expect_screen 10 "the direction line leaves no paint" shot-solid "$CANVAS_X" "$CANVAS_Y" 120 90 0 0 0
canvas_move 60 60
xdotool mousedown 1 2>/dev/null
# A press and a release that reach the canvas before it draws paint nothing, so hold
# the button until the dab shows.
poll 10 not shot_check shot-solid "$CANVAS_X" "$CANVAS_Y" 120 90 0 0 0 || fail "the press painted nothing"
xdotool mouseup 1 2>/dev/null
save_painting lines.bmp
check "one line of the dragged direction and length, in the source colour" \
  "$PY" "$PIXELS" stroke "$SCRATCH/lines.bmp" "$SCRATCH/pic.bmp" 50 69 70 49 2
expect_screen 10 "the canvas shows the saved painting" shot-vs-bmp "$CANVAS_X" "$CANVAS_Y" "$SCRATCH/lines.bmp"

# 3. "Points" at "Size" 10 and "&Paint": the automatic pass covers the picture (dabs as
# small as 5 pixels may leave a few pixels of the last column black).
# The direction line has moved the "Size" slider to 28.
load_picture pic.bmp 120 90
xdotool mousemove --window "$DIALOG" 200 20 key --window "$DIALOG" alt+p 2>/dev/null
click "$DIALOG" 25 90
xdotool key --window "$DIALOG" $(printf 'Left %.0s' $(seq 18)) 2>/dev/null
click "$DIALOG" 355 230
poll 5 is_gone "$DIALOG" || fail "\"&Paint\" did not hide the Brush Dialog"
poll 20 not shot_check shot-solid "$CANVAS_X" "$CANVAS_Y" 120 90 0 0 0 || fail "\"&Paint\" painted nothing"
save_painting auto.bmp
check "the automatic pass covers the picture in its colours" \
  "$PY" "$PIXELS" covered "$SCRATCH/auto.bmp" "$SCRATCH/pic.bmp" 20 90 0
expect_screen 10 "the canvas shows the saved painting" shot-vs-bmp "$CANVAS_X" "$CANVAS_Y" "$SCRATCH/auto.bmp"
"$BATCH" "$SCRATCH/pic.bmp" "$SCRATCH/batch.bmp" --brush points --size 10 --spacing 4 --seed "$SEED" \
  >"$SCRATCH/batch.txt" 2>&1 || { cat "$SCRATCH/batch.txt"; fail "velmorant-batch failed"; }
check "velmorant-batch with the same seed paints the same" \
  "$PY" "$PIXELS" bmp-equal "$SCRATCH/auto.bmp" "$SCRATCH/batch.bmp"

keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"
check "the program ended with status 0" test "$APP_STATUS" = 0

# 4. The same pass under "&Safer" (shown as it grows) paints the same, from a fresh start
# with the same seed and the start settings ("Points", "Size" 10).
start_app VELMORANT_SEED=$SEED
menu d Right s
load_picture pic.bmp 120 90
open_dialog b "Brush Dialog"
click "$DIALOG" 355 230
poll 5 is_gone "$DIALOG" || fail "\"&Paint\" did not hide the Brush Dialog"
poll 20 not shot_check shot-solid "$CANVAS_X" "$CANVAS_Y" 120 90 0 0 0 || fail "\"&Paint\" painted nothing"
save_painting safer.bmp
check "\"&Safer\" paints what \"&Faster\" paints" "$PY" "$PIXELS" bmp-equal "$SCRATCH/auto.bmp" "$SCRATCH/safer.bmp"
keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"
log "PASS"
