# The standard shortcuts beside the Alt ones: Ctrl+O loads, Ctrl+S saves, F1 shows the
# About box, Ctrl+Q quits; the title names the loaded picture. Alerts stay narrow: a load
# failure naming a very long file, and "Different dimension!" with both sizes. Then the
# dialogs' layout is measured by gui_layout_check at the default font size and a larger one.
# Usage: bash test_shortcuts.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 120 90
"$PY" "$PIXELS" make blocks "$SCRATCH/small.bmp" 40 30
LONG=$(printf 'a-very-long-file-name-%.0s' $(seq 10))junk.bmp
"$PY" "$PIXELS" make junk "$SCRATCH/$LONG" 1 1
start_x
start_app

open_chooser ctrl+o "Open File?"
choose_file "Open File?" pic.bmp
poll 10 has_size "$MAIN" 240 $((115 + STATUS_H)) || fail "Ctrl+O did not load the picture"
check "the title names the picture" test "$(xdotool getwindowname "$MAIN")" = "Velmorant - pic.bmp"

rm -f "$SCRATCH/saved.bmp"
open_chooser ctrl+s "Save File?"
choose_file "Save File?" saved.bmp
poll 10 test -s "$SCRATCH/saved.bmp" || fail "Ctrl+S did not save"

before=$(toplevels)
keys "$MAIN" F1
poll 10 new_managed_toplevel "$before" || fail "F1 showed no About box"
about=$(new_managed_toplevel "$before")
xdotool mousemove --window "$about" 30 30 key --window "$about" Return 2>/dev/null
poll 5 is_gone "$about" || fail "the About box did not go away with Return"
log "ok: F1 shows the About box"

# alert_width BEFORE TEXT: like expect_alert, and the box is at most about 600 pixels wide.
narrow_alert() {
  poll 10 new_managed_toplevel "$1" || fail "no alert appeared (expected \"$2\")"
  local alert
  alert=$(new_managed_toplevel "$1")
  geometry "$alert"
  check "the \"$2\" alert is ${WW} pixels wide, at most 700" test "$WW" -le 700
  expect_alert "$1" "$2"
}
before=$(toplevels)
open_chooser alt+l "Open File?"
choose_file "Open File?" "$LONG"
narrow_alert "$before" "Can't load bitmap file"
check "the title still names the loaded picture" test "$(xdotool getwindowname "$MAIN")" = "Velmorant - pic.bmp"

before=$(toplevels)
open_chooser alt+a "Open File?"
choose_file "Open File?" small.bmp
narrow_alert "$before" "This picture is 40 x 30; the loaded one is 120 x 90."

keys "$MAIN" ctrl+q
wait_app_exit 10 || fail "the program did not end after Ctrl+Q"
check "the program ended with status 0" test "$APP_STATUS" = 0

LAYOUT="$(dirname "$APP")/gui_layout_check"
[ -x "$LAYOUT" ] || fail "no gui_layout_check beside the program"
check "no label overlaps or is cut off at the default font size" "$LAYOUT"
check "nor at a larger font (18)" env VELMORANT_FONT_SIZE=18 "$LAYOUT"
log "PASS"
