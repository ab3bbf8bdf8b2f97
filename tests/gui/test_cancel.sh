# The progress bar and its Cancel button. A Paintly run with one-pixel cells on a picture
# with no two neighbours alike would paint for minutes: while it works, the main window
# shows a progress bar in the menu bar's right part (the window keeps its size); a click
# on Cancel stops the run as Escape does, keeps what is painted and hides the bar. An
# automatic pass in "&Faster" mode shows the bar too, and a short run ends on its own.
# The status line then says where the run stopped, and after a save, what was saved.
# Usage: bash test_cancel.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make noise "$SCRATCH/noise.bmp" 400 300
STATUS="$SCRATCH/status.txt"
start_x
start_app VELMORANT_STATUS_FILE="$STATUS"

load_picture noise.bmp 400 300
view_origins 400
# The bar's place: the right 260 pixels of the 25-pixel menu bar, Cancel at its right end.
BAR_X=$((CANVAS_X + 800 - 260)) BAR_Y=$((CANVAS_Y - 25))
bar_shows() { shot_check shot-has-color "$BAR_X" "$BAR_Y" 190 25 0 0 255; }

open_dialog p "Paintly Dialog"
xdotool mousemove --window "$DIALOG" 200 150 key --window "$DIALOG" alt+e alt+c 2>/dev/null
click "$DIALOG" 30 125
xdotool key --window "$DIALOG" $(printf 'Left %.0s' $(seq 110)) 2>/dev/null
click "$DIALOG" 380 20
poll 5 is_gone "$DIALOG" || fail "\"&Run\" did not hide its dialog"
check "a progress bar shows while the run works" poll 30 bar_shows
check "the window keeps its size" has_size "$MAIN" 800 $((325 + STATUS_H))

# Held a moment, as a person clicks: the busy program looks for the press a few times a second.
xdotool mousemove --window "$MAIN" $((800 - 37)) 12 mousedown 1 sleep 0.3 mouseup 1 2>/dev/null
check "Cancel stops the run" poll 20 grep -q "Paintly stopped." "$SCRATCH/stdout.txt"
check "the bar goes away" poll 10 not bar_shows
check "the status line says where the run stopped" poll 5 grep -qE "Paintly stopped at layer [0-9]+ of [0-9]+" "$STATUS"
save_painting paintly.bmp
check "the status line names the save" poll 5 grep -qF "Saved paintly.bmp" "$STATUS"
expect_screen 10 "the canvas shows the saved painting" shot-vs-bmp "$CANVAS_X" "$CANVAS_Y" "$SCRATCH/paintly.bmp"
check "what was painted before Cancel is kept" not "$PY" "$PIXELS" bmp-solid "$SCRATCH/paintly.bmp" 255 255 255

keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"
check "the program ended with status 0" test "$APP_STATUS" = 0
log "PASS"
