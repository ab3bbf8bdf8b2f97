# Zoom and scroll as in an image editor, on a 2000 x 1500 picture (larger than the 1600 x
# 1200 screen): after each of two resizes of the window the views fill it and the
# scrollbars are back beside them and scroll; "Fit to Window" (Ctrl+0) shows the whole
# picture as large as the views allow, on both views; "Actual Size" (Ctrl+1) is 1:1 again;
# Ctrl+wheel zooms about the pointer, over either view, so the picture pixel under the
# pointer stays under it; Ctrl+=, Ctrl++ and Ctrl+Shift+= zoom in past 1:1, each picture
# pixel a square.
# Usage: bash test_zoom.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make distinct "$SCRATCH/big.bmp" 2000 1500
convert -size 2000x1500 xc:black -type truecolor "BMP3:$SCRATCH/black.bmp" || fail "cannot make black.bmp"
BAR=16  # the toolkit's scrollbar width
start_x
start_app
open_chooser alt+l "Open File?"
choose_file "Open File?" big.bmp
poll 20 has_size "$MAIN" 1600 1200 || fail "the window for the 2000x1500 picture is not 1600x1200"

# place_views W H BARS: where the views are in a W x H window, with or without scrollbars.
place_views() {
  if [ "$3" = bars ]; then VW=$((($1 - BAR) / 2)) VH=$(($2 - 25 - BAR)); else VW=$(($1 / 2)) VH=$(($2 - 25)); fi
  geometry "$MAIN"
  CX=$WX CY=$((WY + 25)) SX=$((WX + VW))
}

# expect_source SCROLLX SCROLLY NUM DEN WHAT: the source view shows the picture so, and
# the canvas the black painting at the same place and zoom (grey past the picture).
expect_views() {
  expect_screen 20 "the source view $5" \
    shot-zoomed "$SX" "$CY" "$VW" "$VH" "$SCRATCH/big.bmp" "$1" "$2" "$3" "$4" 11
  expect_screen 20 "the canvas $5" \
    shot-zoomed "$CX" "$CY" "$VW" "$VH" "$SCRATCH/black.bmp" "$1" "$2" "$3" "$4" 11
}

# bar_click X Y: a click on a scrollbar's arrow at (X, Y) of the main window.
bar_click() {
  xdotool mousemove --window "$MAIN" "$1" "$2" click 1 2>/dev/null
}

# 1. Two resizes: each time the views fill the window beside the bars, and the bars'
# arrows scroll both views by 40 pixels.
place_views 1600 1200 bars
expect_views 0 0 1 1 "shows the picture's top-left at 1:1"
xdotool windowsize "$MAIN" 1000 700 2>/dev/null
poll 10 has_size "$MAIN" 1000 700 || fail "the window did not take 1000x700"
place_views 1000 700 bars
expect_views 0 0 1 1 "fills the smaller window beside the scrollbars"
bar_click $((2 * VW + BAR / 2)) $((25 + VH - BAR / 2))
expect_views 0 40 1 1 "scrolled down by the vertical bar's arrow"
bar_click $((2 * VW - BAR / 2)) $((25 + VH + BAR / 2))
expect_views 40 40 1 1 "scrolled right by the horizontal bar's arrow"
xdotool windowsize "$MAIN" 1300 900 2>/dev/null
poll 10 has_size "$MAIN" 1300 900 || fail "the window did not take 1300x900"
place_views 1300 900 bars
expect_views 40 40 1 1 "fills the window after a second resize, where it was"
bar_click $((2 * VW + BAR / 2)) $((25 + VH - BAR / 2))
expect_views 40 80 1 1 "scrolled down by the vertical bar after the second resize"

# 2. "Fit to Window": 2000 x 1500 in views of 650 x 875 without bars is 650:2000 (13:40),
# the whole picture 650 x 488 at the top-left of each view.
keys "$MAIN" ctrl+0
place_views 1300 900 nobars
expect_views 0 0 13 40 "fits the whole picture to the window"
keys "$MAIN" ctrl+1
place_views 1300 900 bars
expect_views 0 0 1 1 "is back at 1:1 after \"Actual Size\""

# about S E N D N2 D2: the scroll after zooming from N:D to N2:D2 about window pixel E
# with the scroll at S (the picture point under E's centre stays in E).
about() { echo $((((2 * ($1 + $2) + 1) * $5 * $4) / (2 * $3 * $6) - $2)); }
# corner S N D N2 D2: the scroll after a zoom about the top-left corner (to the nearest pixel).
corner() { echo $(((2 * $1 * $3 * $4 + $2 * $5) / (2 * $2 * $5))); }

# 3. Ten wheel notches down and ten right (40 pixels each), then Ctrl+wheel over the
# canvas at (300, 200), which shows picture pixel (700, 600): 2:1, and that pixel is still
# under the pointer, on both views.
canvas_move 300 200
xdotool click --repeat 10 --delay 30 5 2>/dev/null
xdotool keydown shift click --repeat 10 --delay 30 5 keyup shift 2>/dev/null
expect_views 400 400 1 1 "scrolled by the wheel"
xdotool keydown ctrl click 4 keyup ctrl 2>/dev/null
X=$(about 400 300 1 1 2 1) Y=$(about 400 200 1 1 2 1)
expect_views "$X" "$Y" 2 1 "zoomed in to 2:1 about the pointer"
expect_screen 10 "picture pixel (700, 600) is still under the pointer" \
  shot-view $((SX + 300)) $((CY + 200)) 1 1 "$SCRATCH/big.bmp" 700 600 1 1
# Over the source view at (200, 500), which shows picture pixel (650, 750): 3:1 about it.
xdotool mousemove --window "$MAIN" $((VW + 200)) $((25 + 500)) 2>/dev/null
xdotool keydown ctrl click 4 keyup ctrl 2>/dev/null
X=$(about "$X" 200 2 1 3 1) Y=$(about "$Y" 500 2 1 3 1)
N=3 D=1
expect_views "$X" "$Y" 3 1 "zoomed in to 3:1 about the pointer over the source view"
expect_screen 10 "picture pixel (650, 750) is under the pointer" \
  shot-view $((SX + 200)) $((CY + 500)) 1 1 "$SCRATCH/big.bmp" 650 750 1 1
# Out again to 1:1.5 about the same point, one notch at a time (at 1:1.5 a window pixel
# spans one and a half picture pixels; the point stays inside the pointer's).
for zoom in "2 1" "1 1" "2 3"; do
  read -r N2 D2 <<<"$zoom"
  xdotool keydown ctrl click 5 keyup ctrl 2>/dev/null
  X=$(about "$X" 200 "$N" "$D" "$N2" "$D2") Y=$(about "$Y" 500 "$N" "$D" "$N2" "$D2")
  N=$N2 D=$D2
  expect_views "$X" "$Y" "$N" "$D" "zoomed out to $N:$D about the pointer"
done

# 4. Ctrl+= , Ctrl++ and Ctrl+Shift+= zoom in step by step about the top-left corner:
# from 1:1.5 to 1:1, 2:1 and 3:1; Ctrl+1 back to 1:1.
for step in "equal 1 1" "plus 2 1" "shift+equal 3 1"; do
  read -r KEY N2 D2 <<<"$step"
  keys "$MAIN" "ctrl+$KEY"
  X=$(corner "$X" "$N" "$D" "$N2" "$D2") Y=$(corner "$Y" "$N" "$D" "$N2" "$D2")
  N=$N2 D=$D2
  expect_views "$X" "$Y" "$N" "$D" "zoomed in to $N:$D by Ctrl+$KEY"
done

keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"
log "PASS"
