# Undo and redo as a person uses them: a mouse stroke, then the automatic "&Paint" pass;
# Ctrl+Z twice walks back to the black canvas, Ctrl+Shift+Z and Ctrl+Y walk forward again.
# At every step the canvas on the screen and the saved painting must equal the painting
# saved when that state was first reached. A new picture forgets the history.
# Usage: bash test_undo.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 120 90
start_x
start_app VELMORANT_SEED=5

load_picture pic.bmp 120 90
save_painting black.bmp
check "a new picture's painting is black" "$PY" "$PIXELS" bmp-solid "$SCRATCH/black.bmp" 0 0 0

# Step 1: a left-button stroke with "Points"; each dab waits to show (the canvas keeps
# only the last mouse event it has not drawn).
stroke_to() {
  canvas_move "$1" 30
  poll 10 not shot_check shot-solid $((CANVAS_X + $1 - 1)) $((CANVAS_Y + 29)) 2 2 0 0 0 ||
    fail "no dab showed at ($1, 30)"
}
canvas_move 20 30
xdotool mousedown 1 2>/dev/null
for x in $(seq 20 10 100); do stroke_to "$x"; done
xdotool mouseup 1 2>/dev/null
save_painting stroke.bmp
check "the stroke painted something" not "$PY" "$PIXELS" bmp-solid "$SCRATCH/stroke.bmp" 0 0 0

# Step 2: the automatic pass over it.
open_dialog b "Brush Dialog"
click "$DIALOG" 355 230
poll 5 is_gone "$DIALOG" || fail "\"&Paint\" did not hide the Brush Dialog"
poll 20 not shot_check shot-vs-bmp "$CANVAS_X" "$CANVAS_Y" "$SCRATCH/stroke.bmp" || fail "\"&Paint\" painted nothing"
save_painting pass.bmp
check "the pass changed the painting" not "$PY" "$PIXELS" bmp-equal "$SCRATCH/pass.bmp" "$SCRATCH/stroke.bmp"

# step KEY NAME EXPECTED: KEY in the main window; the canvas shows EXPECTED, and the
# painting saved as NAME equals it.
step() {
  keys "$MAIN" "$1"
  expect_screen 10 "after $1 the canvas shows $3" shot-vs-bmp "$CANVAS_X" "$CANVAS_Y" "$SCRATCH/$3"
  save_painting "$2"
  check "after $1 the saved painting is $3" "$PY" "$PIXELS" bmp-equal "$SCRATCH/$2" "$SCRATCH/$3"
}
step ctrl+z undo1.bmp stroke.bmp
step ctrl+z undo2.bmp black.bmp
step ctrl+z undo3.bmp black.bmp        # nothing left to undo: nothing changes
step ctrl+shift+z redo1.bmp stroke.bmp
step ctrl+y redo2.bmp pass.bmp
step ctrl+y redo3.bmp pass.bmp         # nothing left to redo

# The "&Edit" menu does the same: it opens with the mouse (Alt+e is "Load Edge Image...").
geometry "$MAIN"
click "$MAIN" 60 12
poll 5 not no_menu_open || fail "the Edit menu did not open with a click"
xdotool key u 2>/dev/null
poll 5 no_menu_open || fail "the Edit menu did not close after u"
expect_screen 10 "\"&Undo\" from the menu shows the stroke again" shot-vs-bmp "$CANVAS_X" "$CANVAS_Y" "$SCRATCH/stroke.bmp"

# A new picture forgets the history: Ctrl+Z then changes nothing. The undo from the menu
# changed the painting since its last save, so the load asks first: Discard.
open_chooser alt+l "Open File?"
choose_file "Open File?" pic.bmp
answer_question alt+d
load_picture_shown pic.bmp 120 90
keys "$MAIN" ctrl+z
save_painting after-load.bmp
check "Ctrl+Z after a new load leaves the painting black" "$PY" "$PIXELS" bmp-solid "$SCRATCH/after-load.bmp" 0 0 0

keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"
check "the program ended with status 0" test "$APP_STATUS" = 0
log "PASS"
