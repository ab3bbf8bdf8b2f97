# Peak memory (VmHWM) of the real program in the scenario bench_memory follows headless:
# a 4000 x 3000 photo-like JPEG loaded, five Paintly runs (Velmorant, Expressionist,
# Color Wash, Velmorant, Pointillist, each picked in the Paintly Dialog and "&Run"),
# five undos, five redos, then a save as PNG. Runs under its own Xvfb, driven by xdotool.
# Slow: each run paints 12 million pixels. Prints VmHWM and VmRSS after each step.
# Usage: bash memory_program.sh <velmorant> <bench_memory> <scratch-dir>
APP=$1 MAKER=$2 SCRATCH=$3
source "$(dirname "$0")/../../tests/gui/lib.sh"
setup_scratch
"$MAKER" --write 4000 3000 "$SCRATCH/photo.jpg" || fail "no picture"
start_x
start_app VELMORANT_SEED=1

memory() {
  printf '%-36s VmHWM %6d MiB  VmRSS %6d MiB\n' "$1" \
    $(($(awk '/^VmHWM:/ {print $2}' /proc/$APP_PID/status) / 1024)) \
    $(($(awk '/^VmRSS:/ {print $2}' /proc/$APP_PID/status) / 1024))
}

# The main window answers only once a run has ended: a dialog asked for then shows
# after it. Generous waits, as a run on a busy machine takes minutes.
wait_dialog() {
  DIALOG=$(timeout 1800 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
  [ -n "$DIALOG" ] || fail "\"$1\" did not open"
}

memory "started"
open_chooser alt+l "Open File?"
choose_file "Open File?" photo.jpg
poll 120 xdotool search --onlyvisible --name '^Velmorant - photo.jpg$' || fail "the photo did not load"
memory "loaded"

for style in v e w v p; do
  keys "$MAIN" alt+p
  wait_dialog "Paintly Dialog"
  memory "before the run (style key $style)"
  xdotool windowmove "$DIALOG" 700 20 2>/dev/null
  poll 5 at_position "$DIALOG" 700 20 || fail "the dialog could not be moved aside"
  xdotool mousemove --window "$DIALOG" 200 150 key --window "$DIALOG" "alt+$style" 2>/dev/null
  click "$DIALOG" 380 20
  poll 10 is_gone "$DIALOG" || fail "\"&Run\" did not hide the Paintly Dialog"
done
keys "$MAIN" alt+p
wait_dialog "Paintly Dialog"
memory "after five runs"
keys "$DIALOG" Escape
poll 10 is_gone "$DIALOG" || fail "Escape did not close the Paintly Dialog"

for i in 1 2 3 4 5; do keys "$MAIN" ctrl+z; done
for i in 1 2 3 4 5; do keys "$MAIN" ctrl+y; done
# The save's chooser opens once the undos and redos are done.
open_chooser alt+s "Save File?"
memory "after five undos and five redos"
choose_file "Save File?" after.png
poll 600 test -s "$SCRATCH/after.png" || fail "after.png was not written"
memory "after a save as PNG"
keys "$MAIN" alt+q
wait_app_exit 60 || fail "the program did not end after Alt+q"
log "done"
