# A short stress run: 120 actions (30 to 45 seconds) of seeded random mouse and keyboard
# input (canvas strokes in and out of the picture, every menu command but "&Quit", the
# file chooser with good, broken and wrongly sized pictures, every widget of both dialogs,
# "&Paint" and "&Run"); then the program must still answer, load and save a picture
# correctly, leave the input files alone and quit with status 0 and no sanitizer report.
# The seed and the count are fixed, so every run plays the same actions and a failure
# replays (stress.py prints how); 90 seconds cap a very slow machine. The long run with
# other seeds is scripts/gui-stress.sh.
# Usage: bash test_stress.sh <velmorant> <scratch-dir>
set -u
exec /usr/bin/python3 "$(dirname "$0")/stress.py" "$1" "$2" --seed 20240611 --actions 120 --duration 90
