# Shared steps for the GUI tests: a private Xvfb, the program started in the scratch
# folder, windows found by name, keys and mouse through xdotool, screenshots checked with
# pixels.py. Every wait polls; nothing sleeps a fixed time and hopes.
# Source it after setting APP (the program) and SCRATCH (an empty folder for this test).

set -uo pipefail

GUI_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
PY=/usr/bin/python3
PIXELS="$GUI_DIR/pixels.py"
XVFB_PID=""
APP_PID=""
APP_STATUS=""
FAILED=0
STATUS_H=22  # the status line under the views, at the default font size
SCREEN_W=1600 SCREEN_H=1200

log() { echo "[$(date +%H:%M:%S)] $*"; }

# Stops exactly what this test started.
cleanup() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null; fi
  if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  screenshot "$SCRATCH/failure-$(date +%H%M%S).xwd" && convert "xwd:$LAST_SHOT" "${LAST_SHOT%.xwd}.png" 2>/dev/null
  [ -n "${LAST_SHOT:-}" ] && echo "screenshot: ${LAST_SHOT%.xwd}.png"
  if [ -f "$SCRATCH/stdout.txt" ]; then echo "--- program stdout"; tail -n 20 "$SCRATCH/stdout.txt"; fi
  if [ -f "$SCRATCH/stderr.txt" ]; then echo "--- program stderr"; tail -n 20 "$SCRATCH/stderr.txt"; fi
  exit 1
}

# poll SECONDS COMMAND...: runs COMMAND until it succeeds; 1 when time runs out.
poll() {
  local deadline=$(($(date +%s%N) + $1 * 1000000000))
  shift
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$(date +%s%N)" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

setup_scratch() {
  rm -rf "$SCRATCH"
  mkdir -p "$SCRATCH"
  SCRATCH="$(cd "$SCRATCH" && pwd)"
  APP="$(cd "$(dirname "$APP")" && pwd)/$(basename "$APP")"
  [ -x "$APP" ] || { echo "FAIL: no program at $APP"; exit 1; }
}

start_x() {
  local fdfile="$SCRATCH/display.txt"
  : >"$fdfile"
  Xvfb -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp 3>"$fdfile" 2>"$SCRATCH/xvfb.log" &
  XVFB_PID=$!
  poll 20 test -s "$fdfile" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$fdfile")"
  poll 10 xdpyinfo || fail "cannot reach display $DISPLAY"
}

# start_app [ENV=VALUE...]: runs the program in the scratch folder (the file chooser opens
# there) and waits for the main window: "Velmorant", or "Velmorant - name.ext" once a
# picture is loaded.
start_app() {
  (cd "$SCRATCH" && exec env "$@" "$APP" >"$SCRATCH/stdout.txt" 2>"$SCRATCH/stderr.txt") &
  APP_PID=$!
  MAIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Velmorant( - .+)?$' 2>/dev/null | head -n1)
  [ -n "$MAIN" ] || fail "the main window did not appear"
}

# Waits for the program to end by itself; APP_STATUS is its exit status.
wait_app_exit() {
  local seconds=$1
  poll "$seconds" bash -c "! kill -0 $APP_PID 2>/dev/null" || return 1
  wait "$APP_PID"
  APP_STATUS=$?
  APP_PID=""
  return 0
}

# answer_question KEY: the question about an unsaved painting ("Unsaved Painting") is up;
# KEY answers it (alt+s Save, alt+d Discard, Escape Cancel) and it goes away.
answer_question() {
  local q
  q=$(timeout 20 xdotool search --sync --onlyvisible --name '^Unsaved Painting$' 2>/dev/null | head -n1)
  [ -n "$q" ] || fail "no question about the unsaved painting"
  xdotool mousemove --window "$q" 30 30 2>/dev/null
  xdotool key --window "$q" "$1" 2>/dev/null
  poll 10 is_gone "$q" || fail "the question did not go away with $1"
}

# True while no question about an unsaved painting is up.
no_question() { ! xdotool search --onlyvisible --name '^Unsaved Painting$' >/dev/null 2>&1; }

# Window geometry into WX WY WW WH.
geometry() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
  WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}

has_size() {
  geometry "$1"
  [ "$WW" = "$2" ] && [ "$WH" = "$3" ]
}

# The top-level windows that are mapped now, one id a line.
toplevels() { xwininfo -root -children 2>/dev/null | awk '/^ +0x/ && !/1x1\+0\+0/ {print $1}' | sort; }

# new_toplevel BEFORE: prints a top-level window not in BEFORE (a list from toplevels).
new_toplevel() {
  local w
  for w in $(toplevels); do
    grep -qxF "$w" <<<"$1" || { echo "$w"; return 0; }
  done
  return 1
}

wait_new_toplevel() {
  local before="$1" seconds="${2:-10}" deadline=$(($(date +%s) + ${2:-10}))
  NEW=""
  while [ "$(date +%s)" -le "$deadline" ]; do
    NEW=$(new_toplevel "$before") && return 0
    sleep 0.05
  done
  return 1
}

is_gone() { ! toplevels | grep -qx "$1"; }

# keys WINDOW KEY...: the pointer goes over the window (no window manager: keyboard
# input follows the pointer), then the keys go to it.
keys() {
  local w=$1
  shift
  xdotool mousemove --window "$w" 20 12 2>/dev/null
  xdotool key --window "$w" "$@" 2>/dev/null
}

# menu TITLE_KEY KEY...: opens a menu of the main window with Alt+letter and moves in it
# with KEYs (an item's underlined letter picks it), as a keyboard user does. Alt+letter
# opens a menu only when no item has that shortcut: items come first ("&Options" cannot
# be opened with Alt+o, which is "&Original Image"; Alt+d then Right reaches it).
menu() {
  local before title=$1
  shift
  before=$(toplevels)
  # The pointer rests on the menu bar past its titles: a menu opened from the keyboard
  # follows a pointer over a title to that title as soon as its pop-up maps.
  rest_past_titles "$MAIN"
  xdotool key --window "$MAIN" "alt+$title" 2>/dev/null
  wait_new_toplevel "$before" 5 || fail "the menu for Alt+$title did not open"
  local key popups
  for key in "$@"; do
    popups=$(menu_popups)
    xdotool key "$key" 2>/dev/null
    # Left and Right swap the pop-up for the next menu's; a key sent while they swap is
    # lost, so the next waits for the new one, as a person waits to see it.
    case $key in Left | Right) poll 5 popups_changed "$popups" ;; esac
  done
  # A sanitizer build on a busy machine can be slow to take the keys; the last key once
  # more if its menu is still up.
  if ! poll 5 no_menu_open; then
    echo "note: the menu for Alt+$title still open after '$*'; pressing ${!#} again"
    xdotool key "${!#}" 2>/dev/null
  fi
  poll 10 no_menu_open || fail "the menu for Alt+$title did not close after '$*'"
}

menu_popups() { xwininfo -root -children 2>/dev/null | grep -v '1x1+0+0' | grep '(has no name): ()' | awk '{print $1}' | sort; }
popups_changed() { local now; now=$(menu_popups); [ -n "$now" ] && [ "$now" != "$1" ]; }

rest_past_titles() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
  xdotool mousemove --window "$1" $(( (WIDTH < SCREEN_W - X ? WIDTH : SCREEN_W - X) - 6 )) 12 2>/dev/null
}

# Menu pop-ups are the top-level windows with neither a name nor a class.
no_menu_open() { ! xwininfo -root -children 2>/dev/null | grep -v '1x1+0+0' | grep -q '(has no name): ()'; }

# choose_file TITLE NAME: in the open file chooser, types NAME (a file in the scratch
# folder) and accepts it. The chooser's completion rewrites names typed straight in, so
# replace the selected text with one letter, remove it, then type the name.
choose_file() {
  local c pattern="^${1//\?/\\?}\$"
  # Generous: a sanitizer build on a busy machine takes seconds to build the chooser.
  c=$(timeout 40 xdotool search --sync --onlyvisible --name "$pattern" 2>/dev/null | head -n1)
  [ -n "$c" ] || fail "the \"$1\" chooser did not open"
  xdotool mousemove --window "$c" 100 100 2>/dev/null
  if [ -n "$2" ]; then
    xdotool key --window "$c" x End BackSpace 2>/dev/null
    xdotool type --window "$c" "$2" 2>/dev/null
  fi
  xdotool key --window "$c" Return 2>/dev/null
  poll 10 is_gone "$c" || fail "the \"$1\" chooser did not close"
}

# type_slowly TITLE TEXT: into the chooser TITLE, TEXT typed as a person types it, 50 to
# 150 ms a key (the pointer over the chooser: with no window manager keys follow it).
type_slowly() {
  local c i pattern="^${1//\?/\\?}\$" text=$2
  c=$(timeout 40 xdotool search --sync --onlyvisible --name "$pattern" 2>/dev/null | head -n1)
  [ -n "$c" ] || fail "the \"$1\" chooser did not open"
  xdotool mousemove --window "$c" 100 100 2>/dev/null
  for ((i = 0; i < ${#text}; i++)); do
    xdotool type --delay 0 -- "${text:i:1}" 2>/dev/null
    sleep "$(printf '0.%03d' $((50 + RANDOM % 101)))"
  done
  CHOOSER=$c
}

# A new top-level not in BEFORE that a window manager would manage and that shows: no
# menu pop-up, no tooltip (both are override-redirect windows), and none of the windows a
# chooser makes and never maps.
new_managed_toplevel() {
  local w info
  for w in $(toplevels); do
    grep -qxF "$w" <<<"$1" && continue
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'Override Redirect State: yes' <<<"$info" && continue
    grep -q 'Map State: IsViewable' <<<"$info" && { echo "$w"; return 0; }
  done
  return 1
}

# expect_alert BEFORE TEXT: an alert window (a new untitled top-level) appears, the
# program reports TEXT on stderr, and Return dismisses it.
expect_alert() {
  poll 10 new_managed_toplevel "$1" || fail "no alert appeared (expected \"$2\")"
  local alert
  alert=$(new_managed_toplevel "$1")
  poll 5 grep -qF "$2" "$SCRATCH/stderr.txt" || fail "the alert did not say \"$2\""
  xdotool mousemove --window "$alert" 30 30 2>/dev/null
  xdotool key --window "$alert" Return 2>/dev/null
  poll 5 is_gone "$alert" || fail "the alert did not go away with Return"
}

screenshot() {
  LAST_SHOT="$1"
  xwd -root -silent >"$LAST_SHOT" 2>/dev/null
}

# shot_check ARGS...: a fresh screenshot, then "pixels.py ARGS" with the shot first.
shot_check() {
  local cmd=$1
  shift
  screenshot "$SCRATCH/shot.xwd" && "$PY" "$PIXELS" "$cmd" "$SCRATCH/shot.xwd" "$@"
}

# expect_screen SECONDS WHAT ARGS...: polls until the screen passes the check.
expect_screen() {
  local seconds=$1 what=$2
  shift 2
  if poll "$seconds" shot_check "$@"; then
    log "ok: $what"
    return 0
  fi
  shot_check "$@"
  fail "$what"
}

# Where the two views are on the screen, from the main window's place.
view_origins() {
  geometry "$MAIN"
  CANVAS_X=$WX CANVAS_Y=$((WY + 25))
  SOURCE_X=$((WX + $1)) SOURCE_Y=$((WY + 25))
}

check() {
  local what=$1
  shift
  "$@" || fail "$what"
  log "ok: $what"
}

# open_chooser KEY TITLE: presses KEY in the main window until the chooser TITLE shows.
# A key sent while a menu that just closed still holds its grab is lost, so one more
# press after a long wait; a modal chooser already up ignores the main window's keys.
open_chooser() {
  local pattern="^${2//\?/\\?}\$" try
  for try in 1 2; do
    keys "$MAIN" "$1"
    timeout 15 xdotool search --sync --onlyvisible --name "$pattern" >/dev/null 2>&1 && return 0
    echo "note: no \"$2\" after $1; pressing it again"
  done
}

# load_picture NAME W H [REFERENCE.bmp]: "&Load Image..." with a file of the scratch
# folder; waits until the window fits the picture and the source view shows it (or the
# reference, for a file that is not a BMP).
load_picture() {
  open_chooser alt+l "Open File?"
  choose_file "Open File?" "$1"
  load_picture_shown "$@"
}

# load_picture_shown NAME W H [REFERENCE.bmp]: the second half of load_picture, once the
# file is chosen (and any question answered).
load_picture_shown() {
  poll 10 has_size "$MAIN" $((2 * $2)) $(($3 + 25 + STATUS_H)) || fail "the window did not fit the ${2}x${3} picture"
  view_origins "$2"
  expect_screen 10 "the source view shows $1" shot-vs-bmp "$SOURCE_X" "$SOURCE_Y" "$SCRATCH/${4:-$1}"
}

# save_painting NAME: "&Save Image..." under a new name; waits for the file.
save_painting() {
  rm -f "$SCRATCH/$1"
  open_chooser alt+s "Save File?"
  choose_file "Save File?" "$1"
  poll 10 test -s "$SCRATCH/$1" || fail "$1 was not written"
}

# open_dialog KEY TITLE: opens a dialog from the main window and moves it off the main
# window (there is no window manager to place it), as a user drags it aside. As with a
# chooser, a key sent while a closing menu still holds its grab is lost, so one more press;
# a dialog already up is only raised by it.
open_dialog() {
  local try
  for try in 1 2; do
    keys "$MAIN" "alt+$1"
    DIALOG=$(timeout 15 xdotool search --sync --onlyvisible --name "^$2\$" 2>/dev/null | head -n1)
    [ -n "$DIALOG" ] && break
    echo "note: no \"$2\" after alt+$1; pressing it again"
  done
  [ -n "$DIALOG" ] || fail "\"$2\" did not open"
  xdotool windowmove "$DIALOG" 700 20 2>/dev/null
  poll 5 at_position "$DIALOG" 700 20 || fail "\"$2\" could not be moved aside"
}

at_position() { geometry "$1"; [ "$WX" = "$2" ] && [ "$WY" = "$3" ]; }

# click WINDOW X Y [BUTTON]: a click on a widget at (X, Y) of WINDOW.
click() {
  xdotool mousemove --window "$1" "$2" "$3" 2>/dev/null
  xdotool mousedown "${4:-1}" 2>/dev/null
  xdotool mouseup "${4:-1}" 2>/dev/null
}

# The canvas point (x, y) as main-window coordinates.
canvas_move() { xdotool mousemove --window "$MAIN" "$1" $(($2 + 25)) 2>/dev/null; }

not() { ! "$@"; }

# velmorant-batch, built beside the program, into BATCH.
find_batch() {
  BATCH="$(dirname "$APP")/velmorant-batch"
  [ -x "$BATCH" ] || fail "no velmorant-batch beside the program"
}
