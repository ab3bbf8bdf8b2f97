# The file choosers take what the user types or pastes exactly: a name typed at human
# speed over the proposed text, a full path (with a space) typed, a path pasted from the
# clipboard, in "Open File?" and "Save File?". "Save Image..." proposes the last name
# saved. The status line says how to load a picture at the start and names the last save.
# Usage: bash test_typed_path.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
mkdir -p "$SCRATCH/sub dir"
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 120 90
"$PY" "$PIXELS" make stripes "$SCRATCH/sub dir/other.bmp" 80 60
"$PY" "$PIXELS" make blocks "$SCRATCH/pasted.bmp" 100 70
STATUS="$SCRATCH/status.txt"
XCLIP_PID=""
trap '[ -n "$XCLIP_PID" ] && kill "$XCLIP_PID" 2>/dev/null; cleanup' EXIT

fits() { has_size "$MAIN" $((2 * $1)) $(($2 + 25 + STATUS_H)); }
status_says() { grep -qF "$1" "$STATUS"; }

# accept: Return in the chooser typed into, which then closes.
accept() {
  xdotool key Return 2>/dev/null
  poll 10 is_gone "$CHOOSER" || fail "the chooser did not close after Return"
}

start_x
start_app VELMORANT_STATUS_FILE="$STATUS"
check "the status line says how to load a picture" \
  poll 10 status_says "Load a picture: File > Load Image... (Ctrl+O), or drop a photo here"

# A name typed straight in, at human speed, over the selected folder path.
open_chooser ctrl+o "Open File?"
type_slowly "Open File?" pic.bmp
accept
check "the typed name opens exactly that file" poll 10 fits 120 90
check "the title names it" test "$(xdotool getwindowname "$MAIN")" = "Velmorant - pic.bmp"
check "the status line names the load" poll 5 status_says "Loaded pic.bmp, 120 x 90"
geometry "$MAIN"
expect_screen 10 "the status line under the views shows text" \
  shot-has-color "$WX" $((WY + 25 + 90)) 240 "$STATUS_H" 0 0 0
# The pointer over a view: the picture pixel under it, counted from the top-left, and its
# colour there (the photo on the right, the still black painting on the left).
view_origins 120
pixel_text=$("$PY" -c "import sys; sys.path.insert(0, sys.argv[1]); import pixels
w, h, rows = pixels.read_bmp(sys.argv[2]); print('Pixel 37, 61: RGB %d %d %d' % rows[61][37])" "$GUI_DIR" "$SCRATCH/pic.bmp")
xdotool mousemove $((SOURCE_X + 37)) $((SOURCE_Y + 61)) 2>/dev/null
check "over the photo the status line shows \"$pixel_text\"" poll 5 status_says "$pixel_text"
xdotool mousemove $((CANVAS_X + 37)) $((CANVAS_Y + 61)) 2>/dev/null
check "over the canvas it shows the painting's colour" poll 5 status_says "Pixel 37, 61: RGB 0 0 0"

# A full path with a space in it.
open_chooser alt+l "Open File?"
type_slowly "Open File?" "$SCRATCH/sub dir/other.bmp"
accept
check "the typed full path opens exactly that file" poll 10 fits 80 60
check "the title names it" test "$(xdotool getwindowname "$MAIN")" = "Velmorant - other.bmp"

# A path pasted from the clipboard (Ctrl+V), as copied from a file manager or a terminal.
# The chooser now opens in "sub dir", where the last file came from.
printf '%s' "$SCRATCH/pasted.bmp" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
XCLIP_PID=$!
poll 5 bash -c "xclip -o -selection clipboard | grep -q pasted.bmp" || fail "the clipboard did not take the path"
open_chooser alt+l "Open File?"
type_slowly "Open File?" ""
xdotool key ctrl+v 2>/dev/null
accept
check "the pasted path opens exactly that file" poll 10 fits 100 70
kill "$XCLIP_PID" 2>/dev/null
wait "$XCLIP_PID" 2>/dev/null
XCLIP_PID=""

# "Save File?" proposes save.bmp, selected: a name typed over it replaces it. The chooser
# opens in the folder of the last file picked (the scratch folder, the pasted one's).
open_chooser ctrl+s "Save File?"
type_slowly "Save File?" typed.png
accept
check "the typed name saves exactly that file" poll 10 test -s "$SCRATCH/typed.png"
check "nothing else was saved" test ! -e "$SCRATCH/save.bmp"
check "the status line names the save" poll 5 status_says "Saved typed.png"

# Next time it proposes the name last saved: Return alone writes it again.
rm -f "$SCRATCH/typed.png"
open_chooser ctrl+s "Save File?"
type_slowly "Save File?" ""
accept
check "Save proposes the last name saved" poll 10 test -s "$SCRATCH/typed.png"

# A full path typed into "Save File?", into another folder.
open_chooser ctrl+s "Save File?"
type_slowly "Save File?" "$SCRATCH/sub dir/full path.bmp"
accept
check "the typed full path saves exactly there" poll 10 test -s "$SCRATCH/sub dir/full path.bmp"
check "the saved painting is the picture's size" \
  test "$("$PY" "$PIXELS" size "$SCRATCH/sub dir/full path.bmp")" = "100 70"

keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"
check "the program ended with status 0" test "$APP_STATUS" = 0
log "PASS"
