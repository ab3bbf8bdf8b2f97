# Preset files from the Paintly Dialog: "Save Preset..." writes what velmorant-batch
# writes for the same style; "Load Preset..." refuses a bad file with its line and name
# and changes nothing, and a good file then paints with "&Run" the picture velmorant-batch
# paints from that file with the same seed (VELMORANT_SEED); an Impasto preset paints and
# saves the lit painting the batch tool writes.
# Usage: bash test_presets.sh <velmorant> <scratch-dir>
APP=$1 SCRATCH=$2
source "$(dirname "$0")/lib.sh"
setup_scratch
"$PY" "$PIXELS" make blocks "$SCRATCH/pic.bmp" 120 90
SEED=2468
find_batch
cd "$SCRATCH" || fail "no scratch folder"
"$BATCH" --save-preset expected.toml --style expressionist || fail "velmorant-batch could not save a preset"
"$BATCH" --save-preset custom.toml --style pointillist --stroke bspline --min-stroke 3 --max-stroke 9 \
  --grid-size 0.5 --threshold 60 --jitter-r 0.2 || fail "velmorant-batch could not save a preset"
printf 'threshold = 100\ncurvature = 3\n' >bad.toml
start_x

# The preset buttons sit under the parameters, right-aligned.
LOAD_X=230 SAVE_X=340 BUTTONS_Y=281

start_app VELMORANT_SEED=$SEED
load_picture pic.bmp 120 90
open_dialog p "Paintly Dialog"
xdotool mousemove --window "$DIALOG" 200 150 key --window "$DIALOG" alt+e 2>/dev/null

click "$DIALOG" "$SAVE_X" "$BUTTONS_Y"
choose_file "Save Preset?" saved.toml
poll 10 test -s saved.toml || fail "\"Save Preset...\" wrote nothing"
check "the dialog's \"Expressionist\" preset is the one velmorant-batch writes" cmp -s saved.toml expected.toml

before=$(toplevels)
click "$DIALOG" "$LOAD_X" "$BUTTONS_Y"
choose_file "Load Preset?" bad.toml
expect_alert "$before" "bad.toml:2: 'curvature' = 3 is out of range"

click "$DIALOG" "$LOAD_X" "$BUTTONS_Y"
choose_file "Load Preset?" custom.toml
click "$DIALOG" 380 20
poll 5 is_gone "$DIALOG" || fail "\"&Run\" did not hide the Paintly Dialog"
poll 60 not shot_check shot-solid "$CANVAS_X" "$CANVAS_Y" 120 90 0 0 0 || fail "\"&Run\" painted nothing"
save_painting gui.bmp

"$BATCH" pic.bmp batch.bmp --preset custom.toml --seed "$SEED" >batch.txt 2>&1 || { cat batch.txt; fail "velmorant-batch failed"; }
check "the loaded preset paints what velmorant-batch paints from it" "$PY" "$PIXELS" bmp-equal gui.bmp batch.bmp
"$BATCH" pic.bmp expressionist.bmp --style expressionist --seed "$SEED" >batch.txt 2>&1 || fail "velmorant-batch failed"
check "the preset changed the painting" not "$PY" "$PIXELS" bmp-equal gui.bmp expressionist.bmp

# A full path typed at a person's speed over the proposed "preset.toml" gets exactly that
# file, the same preset as one saved under the proposed name.
mkdir -p "$SCRATCH/presets dir"
open_dialog p "Paintly Dialog"
click "$DIALOG" "$SAVE_X" "$BUTTONS_Y"
choose_file "Save Preset?" ""
poll 10 test -s preset.toml || fail "\"Save Preset...\" wrote no preset.toml"
click "$DIALOG" "$SAVE_X" "$BUTTONS_Y"
type_slowly "Save Preset?" "$SCRATCH/presets dir/typed.toml"
xdotool key Return 2>/dev/null
poll 10 is_gone "$CHOOSER" || fail "the \"Save Preset?\" chooser did not close"
check "the typed path gets exactly that preset" poll 10 cmp -s "presets dir/typed.toml" preset.toml

keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"

# Paint with relief: the window shows and saves the lit painting, the one the batch tool writes.
"$BATCH" --save-preset impasto.toml --style impasto || fail "velmorant-batch could not save the Impasto preset"
start_app VELMORANT_SEED=$SEED
load_picture pic.bmp 120 90
open_dialog p "Paintly Dialog"
click "$DIALOG" "$LOAD_X" "$BUTTONS_Y"
choose_file "Load Preset?" impasto.toml
click "$DIALOG" 380 20
poll 5 is_gone "$DIALOG" || fail "\"&Run\" did not hide the Paintly Dialog"
poll 60 not shot_check shot-solid "$CANVAS_X" "$CANVAS_Y" 120 90 0 0 0 || fail "\"&Run\" painted nothing"
save_painting gui-impasto.bmp
"$BATCH" pic.bmp batch-impasto.bmp --preset impasto.toml --seed "$SEED" >batch.txt 2>&1 ||
  { cat batch.txt; fail "velmorant-batch failed"; }
check "Impasto in the window saves the lit painting velmorant-batch paints" "$PY" "$PIXELS" bmp-equal gui-impasto.bmp batch-impasto.bmp
"$BATCH" pic.bmp flat.bmp --preset impasto.toml --relief 0 --seed "$SEED" >batch.txt 2>&1 || fail "velmorant-batch failed"
check "relief changed the painting" not "$PY" "$PIXELS" bmp-equal gui-impasto.bmp flat.bmp
keys "$MAIN" alt+q
wait_app_exit 10 || fail "the program did not end after Alt+q"
log "PASS"
