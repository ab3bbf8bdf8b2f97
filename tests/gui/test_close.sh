# Closing windows as a user does: the window manager's close button (a WM_DELETE_WINDOW
# message) on a dialog hides only that dialog; on the main window it ends the program
# with status 0 even while a dialog is open.
# Also the "&About" box opens from the Help menu and closes with Return.
# Usage: bash test_close.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 60 40
start_x

wm_close() { "$PY" "$GUI_DIR/wm_close.py" "$1" || fail "could not send WM_DELETE_WINDOW"; }
is_shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# 1. About box; the close button on a dialog; then the close button on the main window
# while the Brush Dialog is open.
start_app
before=$(toplevels)
menu h a
wait_new_toplevel "$before" 10 || fail "\"&About\" showed nothing"
about=$NEW
xdotool mousemove --window "$about" 30 30 key --window "$about" Return 2>/dev/null
check "the About box closes with Return" poll 5 is_gone "$about"

open_dialog p "Paintly Dialog"
wm_close "$DIALOG"
check "the close button hides the Paintly Dialog" poll 5 not is_shown "Paintly Dialog"
check "the program goes on" kill -0 "$APP_PID"

load_picture pic.bmp 60 40
open_dialog b "Brush Dialog"
wm_close "$MAIN"
wait_app_exit 10 || fail "the program did not end when its main window was closed"
check "closing the main window with the Brush Dialog open ends the program with status 0" test "$APP_STATUS" = 0
log "PASS"
