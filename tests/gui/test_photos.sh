# Real photos: PNG and JPEG through the chooser, a picture file dropped on the window
# (XDND, as a file manager sends it), and a 3000 x 2000 picture on the 1600 x 1200 screen:
# the window fits, the wheel scrolls both views together, zoom shows every second pixel
# out and squares in, and one-pixel "Points" dabs land on exactly the pixel under the
# pointer in exactly its colour, before and after scrolling, at 1:1 and at 1:2.
# Usage: bash test_photos.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
DROP="$(dirname "$APP")/xdnd_drop"
[ -x "$DROP" ] || fail "no xdnd_drop beside the program"
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 120 90
convert "$SCRATCH/pic.bmp" "$SCRATCH/pic.png" || fail "cannot make pic.png"
"$PY" "$PIXELS" make stripes "$SCRATCH/stripes.bmp" 64 48
convert "$SCRATCH/stripes.bmp" -quality 95 -sampling-factor 1x1 "$SCRATCH/photo.jpg" || fail "cannot make photo.jpg"
convert "$SCRATCH/photo.jpg" -type truecolor "BMP3:$SCRATCH/photo-decoded.bmp" || fail "cannot decode photo.jpg"
"$PY" "$PIXELS" make distinct "$SCRATCH/big.bmp" 3000 2000
"$PY" "$PIXELS" make noise "$SCRATCH/dropped.bmp" 100 70
convert "$SCRATCH/dropped.bmp" "$SCRATCH/drop me+1.png" || fail "cannot make the dropped file"
start_x
start_app

# 1. PNG and JPEG through "&Load Image...".
load_picture pic.png 120 90 pic.bmp
open_chooser alt+l "Open File?"
choose_file "Open File?" photo.jpg
poll 10 has_size "$MAIN" 128 $((73 + STATUS_H)) || fail "the window did not fit the 64x48 JPEG"
view_origins 64
expect_screen 10 "the source view shows the JPEG as decoded" \
  shot-near-bmp "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/photo-decoded.bmp" 3

# 2. A file dropped on the window loads like "&Load Image..."; the URI has a space and a
# plus sign in it, percent-encoded.
geometry "$MAIN"
"$DROP" "$MAIN" $((WX + 40)) $((WY + 40)) "file://$SCRATCH/drop%20me%2B1.png"$'\r\n' ||
  fail "the drop was not accepted"
poll 10 has_size "$MAIN" 200 $((95 + STATUS_H)) || fail "the window did not fit the dropped 100x70 picture"
view_origins 100
expect_screen 10 "the source view shows the dropped picture" shot-vs-bmp "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/dropped.bmp"

# 3. A picture larger than the screen: the window fills the screen and no more; each view
# is (1600 - 16) / 2 = 792 wide and 1200 - 25 - 16 - 22 = 1137 high (16: the scrollbars,
# 22: the status line).
load_big() {
  open_chooser alt+l "Open File?"
  choose_file "Open File?" big.bmp
  poll 20 has_size "$MAIN" 1600 1200 || fail "the window for the 3000x2000 picture is not 1600x1200"
  geometry "$MAIN"
  check "the window lies on the screen" test $((WX + WW)) -le 1600 -a $((WY + WH)) -le 1200 -a "$WX" -ge 0 -a "$WY" -ge 0
  view_origins 792
}
load_big
VW=792 VH=$((1159 - STATUS_H))
expect_screen 20 "the source view shows the picture's top-left" \
  shot-view "$SOURCE_X" "$SOURCE_Y" $VW $VH "$SCRATCH/big.bmp" 0 0 1 7

open_dialog b "Brush Dialog"
# Down on the canvas, away from everything the test looks at.
xdotool windowmove "$DIALOG" 200 800 2>/dev/null
poll 5 at_position "$DIALOG" 200 800 || fail "the Brush Dialog could not be moved aside"
# "Size" 1 (from 10): focus the slider through its value box, then down to its least.
click "$DIALOG" 25 90
xdotool key --window "$DIALOG" $(printf 'Left %.0s' $(seq 12)) 2>/dev/null

# dab X Y: one press and release of the left button at canvas (X, Y), waiting for the
# dab to show there and for the source view's red marker at the same place.
dab() {
  canvas_move "$1" "$2"
  xdotool mousedown 1 2>/dev/null
  poll 10 not shot_check shot-solid $((CANVAS_X + $1)) $((CANVAS_Y + $2)) 1 1 0 0 0 ||
    fail "no dab showed at ($1, $2)"
  expect_screen 10 "the source view marks ($1, $2)" shot-marker $((SOURCE_X + $1)) $((SOURCE_Y + $2))
  xdotool mouseup 1 2>/dev/null
}
# ring_black X Y: the eight canvas pixels around (X, Y) are unpainted.
ring_black() {
  local x=$((CANVAS_X + $1)) y=$((CANVAS_Y + $2))
  shot_check shot-solid $((x - 1)) $((y - 1)) 3 1 0 0 0 && shot_check shot-solid $((x - 1)) $((y + 1)) 3 1 0 0 0 &&
    shot_check shot-solid $((x - 1)) "$y" 1 1 0 0 0 && shot_check shot-solid $((x + 1)) "$y" 1 1 0 0 0
}
dab 250 200
expect_screen 10 "the dab is the one pixel under the pointer, in the picture's colour there" \
  shot-view $((CANVAS_X + 250)) $((CANVAS_Y + 200)) 1 1 "$SCRATCH/big.bmp" 250 200 1 1
check "the pixels around the dab stay black" ring_black 250 200
save_painting one.bmp
check "at 1:1 the dab lands on picture pixel (250, 200) exactly, in its colour" \
  "$PY" "$PIXELS" bmp-dabs "$SCRATCH/one.bmp" "$SCRATCH/big.bmp" 250,200

# Three notches down (40 pixels each), five to the right with Shift: both views now
# start at picture pixel (200, 120), and the dab has moved up and left with the canvas.
canvas_move 400 400
xdotool click --repeat 3 --delay 50 5 2>/dev/null
xdotool keydown shift click --repeat 5 --delay 50 5 keyup shift 2>/dev/null
expect_screen 10 "the source view scrolled to (200, 120)" \
  shot-view "$SOURCE_X" "$SOURCE_Y" $VW $VH "$SCRATCH/big.bmp" 200 120 1 7
expect_screen 10 "the canvas view scrolled with it" \
  shot-view $((CANVAS_X + 50)) $((CANVAS_Y + 80)) 1 1 "$SCRATCH/big.bmp" 250 200 1 1
expect_screen 10 "where the dab was is black now" shot-solid $((CANVAS_X + 250)) $((CANVAS_Y + 200)) 1 1 0 0 0
dab 31 47
save_painting two.bmp
check "after scrolling the dab lands on picture pixel (231, 167) exactly, in its colour" \
  "$PY" "$PIXELS" bmp-dabs "$SCRATCH/two.bmp" "$SCRATCH/big.bmp" 250,200 231,167

# Zoom out through 1:1.5 to 1:2, the picture point at the top-left kept (at 1:2 the whole
# height fits, so the top goes back to 0): the views show two pixels of three, then every
# second pixel, and a press paints the one picture pixel under the pointer, as at 1:1.
keys "$MAIN" ctrl+minus
expect_screen 10 "at 1:1.5 the source view shows two pixels of every three" \
  shot-zoomed "$SOURCE_X" "$SOURCE_Y" $VW $VH "$SCRATCH/big.bmp" 133 80 2 3 7
keys "$MAIN" ctrl+minus
expect_screen 10 "at 1:2 the source view shows every second pixel" \
  shot-view "$SOURCE_X" "$SOURCE_Y" $VW $VH "$SCRATCH/big.bmp" 200 0 2 7
expect_screen 10 "at 1:2 the canvas shows the first dab at half the distance" \
  shot-view $((CANVAS_X + 25)) $((CANVAS_Y + 100)) 1 1 "$SCRATCH/big.bmp" 250 200 1 1
dab 300 300
save_painting three.bmp
check "at 1:2 the dab lands on picture pixel (800, 600) under the pointer, one pixel, in its colour" \
  "$PY" "$PIXELS" bmp-dabs "$SCRATCH/three.bmp" "$SCRATCH/big.bmp" 250,200 231,167 800,600
# At 1:4 and beyond the picture fits the views: the bars go and the views share the window.
keys "$MAIN" ctrl+minus ctrl+minus ctrl+minus ctrl+minus
view_origins 800
expect_screen 10 "1:8 after 1:3, 1:4 and 1:6, without scrollbars" \
  shot-view "$SOURCE_X" "$SOURCE_Y" 800 1175 "$SCRATCH/big.bmp" 0 0 8 5
keys "$MAIN" ctrl+1
view_origins 792
expect_screen 10 "\"Actual Size\" is 1:1 again" \
  shot-view "$SOURCE_X" "$SOURCE_Y" $VW $VH "$SCRATCH/big.bmp" 0 0 1 7

# Zoomed in about the first dab, 2:1 then 3:1: the canvas shows the saved painting with
# every picture pixel a square, the dab a 3 x 3 square under the pointer.
canvas_move 250 200
xdotool keydown ctrl click 4 keyup ctrl 2>/dev/null
expect_screen 10 "at 2:1 the source view shows each pixel as a 2 x 2 square" \
  shot-zoomed "$SOURCE_X" "$SOURCE_Y" $VW $VH "$SCRATCH/big.bmp" 251 201 2 1 7
xdotool keydown ctrl click 4 keyup ctrl 2>/dev/null
expect_screen 10 "at 3:1 the source view shows each pixel as a 3 x 3 square" \
  shot-zoomed "$SOURCE_X" "$SOURCE_Y" $VW $VH "$SCRATCH/big.bmp" 502 402 3 1 7
expect_screen 10 "at 3:1 the canvas shows the painting (above the Brush Dialog)" \
  shot-zoomed "$CANVAS_X" "$CANVAS_Y" $VW 700 "$SCRATCH/three.bmp" 502 402 3 1 7
expect_screen 10 "at 3:1 the dab is a 3 x 3 square under the pointer" \
  shot-zoomed $((CANVAS_X + 240)) $((CANVAS_Y + 190)) 20 20 "$SCRATCH/three.bmp" 742 592 3 1 1

keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"
log "PASS"
