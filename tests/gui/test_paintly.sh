# The Paintly renderer as a person runs it: "&Run" before any picture only reports it;
# "Expressionist" paints the whole picture close to the source; with the same seed
# (VELMORANT_SEED) "&Faster" and "&Safer" give the same painting, and so does
# velmorant-batch (built beside the program) with that seed. The last run saves as SVG
# strokes; after brush work it is refused.
# Usage: bash test_paintly.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 120 90
SEED=4321
find_batch
start_x

# run_expressionist OUT: "&Paintly...", "Expressionist" (Alt+e in the dialog), "&Run",
# then save the painting as OUT once the canvas shows it.
run_expressionist() {
  open_dialog p "Paintly Dialog"
  xdotool mousemove --window "$DIALOG" 200 150 key --window "$DIALOG" alt+e 2>/dev/null
  click "$DIALOG" 380 20
  poll 5 is_gone "$DIALOG" || fail "\"&Run\" did not hide the Paintly Dialog"
  # The run happens in the canvas's next draw; keys sent after it shows wait for its end.
  poll 60 not shot_check shot-solid "$CANVAS_X" "$CANVAS_Y" 120 90 0 0 0 || fail "\"&Run\" painted nothing"
  save_painting "$1"
  check "the canvas shows the saved painting" \
    poll 10 shot_check shot-vs-bmp "$CANVAS_X" "$CANVAS_Y" "$SCRATCH/$1"
}

quit_app() {
  keys "$MAIN" alt+q
  wait_app_exit 10 || fail "the program did not end after Alt+q"
  check "the program ended with status 0" test "$APP_STATUS" = 0
}

# "&Faster", the start mode.
start_app VELMORANT_SEED=$SEED
open_dialog p "Paintly Dialog"
before=$(toplevels)
click "$DIALOG" 380 20
poll 5 is_gone "$DIALOG" || fail "\"&Run\" did not hide the Paintly Dialog"
check "\"&Run\" without a picture says so on stdout" \
  poll 5 grep -qx "Can't run zelkin on null image." "$SCRATCH/stdout.txt"
expect_alert "$before" "There is nothing to paint yet"
load_picture pic.bmp 120 90
run_expressionist faster.bmp
check "the painting covers the picture, close to its colours" \
  "$PY" "$PIXELS" covered "$SCRATCH/faster.bmp" "$SCRATCH/pic.bmp" 25 0 0
quit_app

# "&Safer": the Options menu is reached from the Display menu (Alt+o is an item's).
start_app VELMORANT_SEED=$SEED
menu d Right s
load_picture pic.bmp 120 90
run_expressionist safer.bmp
check "\"&Safer\" paints what \"&Faster\" paints" "$PY" "$PIXELS" bmp-equal "$SCRATCH/faster.bmp" "$SCRATCH/safer.bmp"
# The last run saved as SVG strokes: the name's extension asks for it.
save_painting strokes.svg
check "the SVG is XML with one group per layer" "$PY" -c "
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
groups = [e for e in root if e.tag.endswith('g')]
assert root.get('width') == '120' and root.get('height') == '90', root.attrib
assert len(groups) == 3 and all(len(g) > 0 for g in groups), len(groups)
" "$SCRATCH/strokes.svg"
# Brush work afterwards cannot be shown as strokes: refused with a reason, nothing written.
canvas_move 30 30
xdotool mousedown 1 2>/dev/null
canvas_move 60 40
xdotool mouseup 1 2>/dev/null
before=$(toplevels)
open_chooser alt+s "Save File?"
choose_file "Save File?" late.svg
expect_alert "$before" "Can't save SVG file"
check "nothing is saved as SVG after brush work" not test -e "$SCRATCH/late.svg"
# The stroke is in no file: quitting asks first, and Discard lets it go.
keys "$MAIN" alt+q
answer_question alt+d
wait_app_exit 10 || fail "the program did not end after Discard"
check "the program ended with status 0" test "$APP_STATUS" = 0

"$BATCH" "$SCRATCH/pic.bmp" "$SCRATCH/batch.bmp" --style expressionist --seed "$SEED" >"$SCRATCH/batch.txt" 2>&1 ||
  { cat "$SCRATCH/batch.txt"; fail "velmorant-batch failed"; }
check "velmorant-batch with the same seed paints the same" \
  "$PY" "$PIXELS" bmp-equal "$SCRATCH/faster.bmp" "$SCRATCH/batch.bmp"
log "PASS"
