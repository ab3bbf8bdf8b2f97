# A painting changed since it was last saved or loaded is never lost without asking:
# "&Quit" (Alt+q), Ctrl+Q, the window manager's close button, "&Load Image..." and a drop
# ask "Save changes to the painting before closing?". Cancel keeps everything as it was,
# Save goes through "Save File?", Discard lets the painting go. After a save, or with
# nothing changed, nothing is asked.
# Usage: bash test_unsaved.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 120 90
"$PY" "$PIXELS" make stripes "$SCRATCH/other.bmp" 80 60
"$PY" "$PIXELS" make blocks "$SCRATCH/dropped.bmp" 100 70
DROP="$(dirname "$APP")/xdnd_drop"
[ -x "$DROP" ] || fail "no xdnd_drop beside the program"
STATUS="$SCRATCH/status.txt"
start_x

wm_close() { "$PY" "$GUI_DIR/wm_close.py" "$1" || fail "could not send WM_DELETE_WINDOW"; }
fits() { has_size "$MAIN" $((2 * $1)) $(($2 + 25 + STATUS_H)); }
main_shown() { xdotool search --onlyvisible --name '^Velmorant( - .+)?$' >/dev/null 2>&1; }

# dab X Y: a click on the canvas at (X, Y), once its dab shows.
dab() {
  canvas_move "$1" "$2"
  xdotool mousedown 1 2>/dev/null
  poll 10 not shot_check shot-solid $((CANVAS_X + $1 - 1)) $((CANVAS_Y + $2 - 1)) 2 2 0 0 0 ||
    fail "no dab showed at ($1, $2)"
  xdotool mouseup 1 2>/dev/null
}

# 1. Ctrl+Q, then Cancel: the program and its painting stay. Alt+q, then Save: the save
# chooser, the painting written, and the program ends.
start_app VELMORANT_STATUS_FILE="$STATUS"
load_picture pic.bmp 120 90
dab 30 30
keys "$MAIN" ctrl+q
answer_question Escape
check "Cancel keeps the program" kill -0 "$APP_PID"
check "and its window" main_shown
keys "$MAIN" alt+q
answer_question alt+s
choose_file "Save File?" kept.bmp
wait_app_exit 10 || fail "the program did not end after the painting was saved"
check "the program ended with status 0" test "$APP_STATUS" = 0
check "Save wrote the painting" test -s "$SCRATCH/kept.bmp"
check "with the dab that Cancel kept" not "$PY" "$PIXELS" bmp-solid "$SCRATCH/kept.bmp" 0 0 0
check "the status line named the save" grep -qF "Saved kept.bmp" "$STATUS"

# 2. The window manager's close button: Cancel keeps the program; Save with the save
# chooser cancelled keeps it too; Discard ends it, and nothing is written.
start_app
load_picture pic.bmp 120 90
dab 30 30
wm_close "$MAIN"
answer_question Escape
check "Cancel on closing keeps the program" kill -0 "$APP_PID"
check "and its window" main_shown
wm_close "$MAIN"
answer_question alt+s
c=$(timeout 20 xdotool search --sync --onlyvisible --name '^Save File\?$' 2>/dev/null | head -n1)
[ -n "$c" ] || fail "Save did not open the \"Save File?\" chooser"
xdotool mousemove --window "$c" 100 100 key --window "$c" Escape 2>/dev/null
poll 10 is_gone "$c" || fail "the chooser did not close with Escape"
check "a cancelled save keeps the program" kill -0 "$APP_PID"
check "and its window" main_shown
wm_close "$MAIN"
answer_question alt+d
wait_app_exit 10 || fail "the program did not end after Discard"
check "the program ended with status 0" test "$APP_STATUS" = 0
check "Discard wrote nothing" test ! -e "$SCRATCH/save.bmp"

# 3. "&Load Image..." over a changed painting: Cancel keeps the picture and the painting,
# Discard loads the new one. A drop then asks too, and Save saves before the drop loads.
start_app
load_picture pic.bmp 120 90
dab 30 30
open_chooser alt+l "Open File?"
choose_file "Open File?" other.bmp
answer_question Escape
check "Cancel keeps the picture" fits 120 90
check "and its title" test "$(xdotool getwindowname "$MAIN")" = "Velmorant - pic.bmp"
check "and the painting" not shot_check shot-solid $((CANVAS_X + 29)) $((CANVAS_Y + 29)) 2 2 0 0 0
open_chooser alt+l "Open File?"
choose_file "Open File?" other.bmp
answer_question alt+d
check "Discard loads the new picture" poll 10 fits 80 60
view_origins 80
dab 20 20
geometry "$MAIN"
"$DROP" "$MAIN" $((WX + 40)) $((WY + 40)) "file://$SCRATCH/dropped.bmp"$'\r\n' || fail "the drop was not accepted"
answer_question alt+s
choose_file "Save File?" before-drop.bmp
check "the dropped picture loads after the save" poll 10 fits 100 70
check "Save wrote the painting before the drop replaced it" \
  test "$("$PY" "$PIXELS" size "$SCRATCH/before-drop.bmp")" = "80 60"
check "with its dab" not "$PY" "$PIXELS" bmp-solid "$SCRATCH/before-drop.bmp" 0 0 0

# Nothing painted since the load: Alt+q ends the program without a question.
keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q with nothing changed"
check "the program ended with status 0" test "$APP_STATUS" = 0
log "PASS"
