# Shared steps for the tests that run velmorant-batch from the outside. Source it with
# the program and a scratch folder as $1 and $2: it moves into a fresh scratch folder.
# Checks record failures with `fail` and go on; `finish` ends the test by their count.
set -uo pipefail
batch="$1"
dir="$2"
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE PATTERN COMMAND...: exit code CODE and stderr matching PATTERN (grep -E).
# With EXPECT_SHORT=1 a failure must also say why in at most two lines.
expect() {
  local code="$1" pattern="$2"
  shift 2
  "$@" >out.txt 2>err.txt
  local rc=$?
  [ "$rc" -eq "$code" ] || fail "$* exited $rc, expected $code: $(cat err.txt)"
  if [ -n "$pattern" ]; then grep -Eq -- "$pattern" err.txt || fail "$*: stderr lacks /$pattern/: $(cat err.txt)"; fi
  if [ "${EXPECT_SHORT:-0}" = 1 ] && [ "$code" -ne 0 ]; then
    [ "$(wc -l <err.txt)" -le 2 ] || fail "$*: more than a short message: $(cat err.txt)"
  fi
}

# Video helpers: ffmpeg that stops the test when it cannot make a clip; a video's frame
# count and frame times.
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@" || exit 1; }
frames() { ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
times() { ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of csv=p=0 "$1" | tr -d ',' | xargs; }

# finish MESSAGE: exit 1 with the count of failures, or print MESSAGE.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1"
}
