# Freehand strokes as in a painting program: a fast left-button drag with "Points" at
# "Size" 6, moved 40 pixels an event with no wait for the canvas, paints one continuous
# line in the source's colours, since the dabs fill the gap between pointer events
# ("Smooth Strokes", on at start). Switched off in the Brush Dialog, the same drag paints
# one dab per event that reaches the canvas, with gaps between them.
# Usage: bash test_smooth_strokes.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 320 200
start_x
start_app

load_picture pic.bmp 320 200
open_dialog b "Brush Dialog"
# "Size" 6: focus the slider through its value box, then four steps down.
click "$DIALOG" 25 90
xdotool key --window "$DIALOG" Left Left Left Left 2>/dev/null

# fast_drag: press at canvas (20, 100) and wait for the first dab, then 40 pixels an
# event to (300, 100) without waiting, and release there.
fast_drag() {
  canvas_move 20 100
  xdotool mousedown 1 2>/dev/null
  poll 10 not shot_check shot-solid $((CANVAS_X + 19)) $((CANVAS_Y + 99)) 2 2 0 0 0 || fail "the press painted nothing"
  local x
  for x in $(seq 60 40 300); do canvas_move "$x" 100; done
  xdotool mouseup 1 2>/dev/null
}

fast_drag
save_painting smooth.bmp
check "the fast drag painted a continuous line from (20, 100) to (300, 100) in the source colours" \
  "$PY" "$PIXELS" stroke "$SCRATCH/smooth.bmp" "$SCRATCH/pic.bmp" 20 100 300 100 5
expect_screen 10 "the canvas shows the saved painting" shot-vs-bmp "$CANVAS_X" "$CANVAS_Y" "$SCRATCH/smooth.bmp"

# "Smooth Strokes" off (its toggle sits right of the "Alpha" slider), on a fresh canvas.
load_picture pic.bmp 320 200
click "$DIALOG" 385 180
fast_drag
save_painting eventwise.bmp
check "without \"Smooth Strokes\" the drag leaves gaps between its dabs" \
  "$PY" "$PIXELS" bmp-gap "$SCRATCH/eventwise.bmp" 20 300 100 5

keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"
log "PASS"
