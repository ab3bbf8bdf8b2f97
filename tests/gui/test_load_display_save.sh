# Loading, showing and saving pictures as a keyboard user does: the main window's size,
# the source view's pixels, the edge, loaded edge and another images, the load alerts
# (nothing changes after any of them), saving the painting (black before any stroke,
# even after clicks on the empty canvas) and quitting.
# Usage: bash test_load_display_save.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 120 90
"$PY" "$PIXELS" make blocks "$SCRATCH/small.bmp" 60 40
"$PY" "$PIXELS" make stripes "$SCRATCH/other.bmp" 120 90
"$PY" "$PIXELS" make junk "$SCRATCH/junk.bmp" 0 0

# refused_load NAME TEXT: "&Load Image..." with the file NAME gives an alert saying TEXT.
refused_load() {
  local before
  before=$(toplevels)
  open_chooser alt+l "Open File?"
  choose_file "Open File?" "$1"
  expect_alert "$before" "$2"
}

start_x
start_app

check "the main window is 600 x 300 and the status line" has_size "$MAIN" 600 $((300 + STATUS_H))

# Saving before any picture: the program says there is nothing to save and writes nothing.
before=$(toplevels)
open_chooser alt+s "Save File?"
choose_file "Save File?" ""
expect_alert "$before" "nothing to save"
check "no file was written without a picture" test ! -e "$SCRATCH/save.bmp"

# Clicks on the canvas before there is a picture are not painted into the new one.
click "$MAIN" 120 120 3
click "$MAIN" 100 100

open_chooser alt+l "Open File?"
choose_file "Open File?" pic.bmp
poll 10 has_size "$MAIN" 240 $((115 + STATUS_H)) || fail "the main window is ${WW}x${WH} after the load, not 240x$((115 + STATUS_H))"
log "ok: the main window is 240 x 115 and the status line after loading a 120 x 90 picture"
view_origins 120
expect_screen 10 "the source view shows the picture, top-left anchored" shot-vs-bmp "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/pic.bmp"
expect_screen 10 "the canvas is black" shot-solid "$CANVAS_X" "$CANVAS_Y" 120 90 0 0 0

# A file that is no BMP: the alert, then everything as it was.
refused_load junk.bmp "Can't load bitmap file"
check "the window keeps its size after a failed load" has_size "$MAIN" 240 $((115 + STATUS_H))
expect_screen 10 "the source view still shows the picture" shot-vs-bmp "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/pic.bmp"

# Alt+e belongs to "Load Edge Image..." (the File menu comes first), so the Display menu
# is opened with Alt+d and "&Edge Image" picked by its letter.
menu d e
expect_screen 10 "the source view shows the edge image" shot-edges "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/pic.bmp"
shot_check shot-crc "$SOURCE_X" "$SOURCE_Y" 120 90 >"$SCRATCH/edges.crc"

# An edge image of another size is refused and the computed one stays.
before=$(toplevels)
open_chooser alt+e "Open File?"
choose_file "Open File?" small.bmp
expect_alert "$before" "Different dimension!"
shot_check shot-crc "$SOURCE_X" "$SOURCE_Y" 120 90 >"$SCRATCH/edges-after.crc"
check "the edge image is unchanged after the refused one" cmp -s "$SCRATCH/edges.crc" "$SCRATCH/edges-after.crc"

# An edge image of the right size replaces the computed one; "&Do it" computes it again.
open_chooser alt+e "Open File?"
choose_file "Open File?" other.bmp
expect_screen 10 "the loaded edge image is shown" shot-vs-bmp "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/other.bmp"
open_dialog b "Brush Dialog"
click "$DIALOG" 355 280
expect_screen 10 "\"&Do it\" shows the computed edge image again" shot-edges "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/pic.bmp"
xdotool mousemove --window "$DIALOG" 200 150 key --window "$DIALOG" Escape 2>/dev/null
check "Escape hides the Brush Dialog" poll 5 is_gone "$DIALOG"

menu d o
expect_screen 10 "\"&Original Image\" shows the picture again" shot-vs-bmp "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/pic.bmp"

# "&Another Image" shows the source image until an another image is loaded.
menu d a
expect_screen 10 "\"&Another Image\" without one shows the picture" shot-vs-bmp "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/pic.bmp"
open_chooser alt+a "Open File?"
choose_file "Open File?" other.bmp
menu d a
expect_screen 10 "\"&Another Image\" shows the loaded one" shot-vs-bmp "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/other.bmp"
menu d o
expect_screen 10 "\"&Original Image\" shows the picture again" shot-vs-bmp "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/pic.bmp"

# Save: the chooser proposes save.bmp; the painting is still all black.
open_chooser alt+s "Save File?"
choose_file "Save File?" ""
poll 10 test -s "$SCRATCH/save.bmp" || fail "save.bmp was not written"
check "the saved painting is 120 x 90" test "$("$PY" "$PIXELS" size "$SCRATCH/save.bmp")" = "120 90"
check "the saved painting is all black" "$PY" "$PIXELS" bmp-solid "$SCRATCH/save.bmp" 0 0 0

# A FIFO is refused as a picture. Saving into one that nobody reads reports it at once
# instead of freezing the program; with a reader the painting goes through the pipe
# (this shell holds it open for reading; the 120 x 90 file fits in the pipe's buffer).
mkfifo "$SCRATCH/pipe.bmp"
refused_load pipe.bmp "not a regular file"
before=$(toplevels)
open_chooser alt+s "Save File?"
choose_file "Save File?" pipe.bmp
expect_alert "$before" "no program is reading"
exec 7<>"$SCRATCH/pipe.bmp"
open_chooser alt+s "Save File?"
choose_file "Save File?" pipe.bmp
timeout 10 head -c "$(stat -c %s "$SCRATCH/save.bmp")" <&7 >"$SCRATCH/piped.bmp"
exec 7<&-
check "the painting saved through a pipe is the saved painting" \
  "$PY" "$PIXELS" bmp-equal "$SCRATCH/save.bmp" "$SCRATCH/piped.bmp"

keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"
check "the program ended with status 0" test "$APP_STATUS" = 0
log "PASS"
