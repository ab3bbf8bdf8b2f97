# Escape stops a long automatic pass and a long Paintly run. "Scattered Points" with a
# 340-pixel size from a right-button line and no size jitter (23,000 points a dab) would
# paint for minutes; so would Paintly with one-pixel cells. The program answers at once,
# keeps what was painted and saves exactly what the canvas shows. Escape with nothing
# running leaves the program as it was (it does not quit and lose the painting).
# Usage: bash test_stop.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 400 300
"$PY" "$PIXELS" make noise "$SCRATCH/noise.bmp" 400 300
STATUS="$SCRATCH/status.txt"
start_x

# stop_with_escape BUTTON LINE NAME R G B: BUTTON was just pressed in its dialog. Once
# the run shows on the canvas ("&Safer" shows it as it grows), Escape stops it: the
# status line says LINE, the painting saved as NAME is what the canvas shows, and it is not
# all R G B, the colour the run started from.
stop_with_escape() {
  poll 5 is_gone "$DIALOG" || fail "\"$1\" did not hide its dialog"
  poll 30 not shot_check shot-solid "$CANVAS_X" "$CANVAS_Y" 400 300 0 0 0 || fail "\"$1\" painted nothing"
  keys "$MAIN" Escape
  check "Escape stops what \"$1\" started" poll 20 grep -qE "$2" "$STATUS"
  save_painting "$3"
  expect_screen 10 "the canvas shows the saved painting" shot-vs-bmp "$CANVAS_X" "$CANVAS_Y" "$SCRATCH/$3"
  check "what was painted before the stop is kept" not "$PY" "$PIXELS" bmp-solid "$SCRATCH/$3" "$4" "$5" "$6"
}

start_app VELMORANT_STATUS_FILE="$STATUS"

load_picture pic.bmp 400 300
menu d Right s
open_dialog b "Brush Dialog"
# The right-button line sets the size with a line brush chosen; "Scattered Points" keeps it.
xdotool mousemove --window "$DIALOG" 200 20 key --window "$DIALOG" alt+l 2>/dev/null
canvas_move 20 150
xdotool mousedown 3 2>/dev/null
for x in $(seq 60 50 370); do canvas_move "$x" 150; done
xdotool mouseup 3 2>/dev/null
xdotool mousemove --window "$DIALOG" 200 20 key --window "$DIALOG" alt+q 2>/dev/null
# "&Size Rand." off: its compounding jitter would soon shrink the dabs.
click "$DIALOG" 268 214
click "$DIALOG" 355 230
stop_with_escape "&Paint" "Painting stopped after [0-9]+ dabs" points.bmp 0 0 0

# Paintly: "Expressionist" customised to one-pixel cells ("Grid Size" 0) on a picture
# with no two neighbours alike places a stroke at nearly every pixel of every layer.
load_picture noise.bmp 400 300
open_dialog p "Paintly Dialog"
xdotool mousemove --window "$DIALOG" 200 150 key --window "$DIALOG" alt+e alt+c 2>/dev/null
click "$DIALOG" 30 125
xdotool key --window "$DIALOG" $(printf 'Left %.0s' $(seq 110)) 2>/dev/null
click "$DIALOG" 380 20
stop_with_escape "&Run" "Paintly stopped at layer [0-9]+ of [0-9]+" paintly.bmp 255 255 255

keys "$MAIN" Escape
before=$(toplevels)
menu h a
wait_new_toplevel "$before" 10 || fail "the program did not answer after Escape with nothing running"
about=$NEW
xdotool mousemove --window "$about" 30 30 key --window "$about" Return 2>/dev/null
poll 5 is_gone "$about" || fail "the About box did not close"
check "Escape with nothing running keeps the program" kill -0 "$APP_PID"
keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"
check "the program ended with status 0" test "$APP_STATUS" = 0
log "PASS"
