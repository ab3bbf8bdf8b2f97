#!/usr/bin/env bash
# A folder shared out over a real one-node Slurm cluster (tests/cluster/slurm-lib.sh) with
# scripts/cluster/shards.sbatch: a 4-task array over 12 pictures paints the bytes one plain
# --out-dir run paints; a task cancelled while it runs leaves only whole paintings, and
# submitting it again with --skip-existing finishes the rest and leaves those untouched.
# Skipped (exit 77), saying why, where the machine lacks root or the packages.
# Usage: test_slurm_pictures.sh <path-to-velmorant-batch> <scratch-dir>
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
batch="$(realpath "$1")"
dir="$2"
# shellcheck source=slurm-lib.sh
source "$here/slurm-lib.sh"
if why=$(slurm_missing); then
  echo "SKIP: cannot start a Slurm cluster here: $why"
  exit 77
fi
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
trap slurm_stop EXIT
trap 'exit 130' INT TERM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Twelve pictures of three formats; the array gets them in reverse order, the plain run in
# byte order: the shards must sort them the same way.
mkdir pics
prefixes=(PNG: JPG: BMP3:) formats=(png jpg bmp)
convert -size 480x360 -seed 5 plasma:fractal base.ppm || exit 1
for i in $(seq 1 12); do
  convert base.ppm -modulate 100,100,$((i * 16)) -fill '#f0e020' -draw "circle $((i * 30)),90 $((i * 30 + 25)),90" \
    -type truecolor "${prefixes[i % 3]}pics/pic-$(printf %02d "$i").${formats[i % 3]}" || exit 1
done
mapfile -t sorted < <(printf '%s\n' pics/* | LC_ALL=C sort)
mapfile -t reversed < <(printf '%s\n' pics/* | LC_ALL=C sort -r)
painting() { local b; b=$(basename "$1"); echo "${b%.*}.png"; }
# Slow enough a picture (about 0.4 s on one core) that a task is still painting when the
# cancel below reaches it.
slow=(--style expressionist --layers 5)
"$batch" --out-dir plain --seed 11 "${slow[@]}" "${sorted[@]}" 2>plain.log || { echo "FAIL: the plain run: $(cat plain.log)"; exit 1; }

slurm_start "$dir/slurm" || { echo "FAIL: the cluster did not start"; exit 1; }
export VELMORANT_BATCH="$batch"
mkdir logs
# submit SBATCH-OPTIONS... -- SCRIPT-ARGS...: the job's id; a refused submission ends the test.
submit() {
  local options=()
  while [ "$1" != -- ]; do options+=("$1") && shift; done
  shift
  local id
  id=$(sbatch --parsable --output="$dir/logs/%A_%a.out" "${options[@]}" "$root/scripts/cluster/shards.sbatch" "$@") &&
    [ -n "$id" ] || { echo "FAIL: sbatch refused the job"; exit 1; }
  echo "${id%%;*}"
}
# Waits for every task of job $1 to end (the poll is bounded).
finish() { slurm_wait 120 slurm_jobs_gone "$1" || fail "job $1 did not end: $(squeue -j "$1")"; }
state() { scontrol -o show job "$1" | grep -o 'JobState=[A-Z_]*' | cut -d= -f2; }
# same DIR: DIR holds exactly plain's paintings, byte for byte (no temporary or extra file).
same() {
  [ "$(ls "$1")" = "$(ls plain)" ] || fail "$1 holds other files than the plain run: $(ls "$1" | tr '\n' ' ')"
  local f
  for f in "$1"/*; do cmp -s "$f" "plain/$(basename "$f")" || fail "$f differs from the plain run's painting"; done
}

jid=$(submit --array=0-3 --cpus-per-task=1 -- --out-dir cluster --seed 11 "${slow[@]}" "${reversed[@]}")
finish "$jid"
for k in 0 1 2 3; do
  [ "$(state "${jid}_$k")" = COMPLETED ] || fail "task $k: $(state "${jid}_$k"): $(cat "logs/${jid}_$k.out")"
done
same cluster
grep -h ' -> ' logs/"${jid}"_*.out | awk '{ print $5 }' | sort | uniq -d | grep . && fail "a picture was painted by two tasks"

# Task 2 paints sorted positions 6 to 8: cancelled once its first painting is there.
jid=$(submit --array=0-3 --cpus-per-task=1 -- --out-dir requeue --seed 11 "${slow[@]}" "${reversed[@]}")
first="requeue/$(painting "${sorted[6]}")" last="requeue/$(painting "${sorted[8]}")"
end=$((SECONDS + 90))
until [ -e "$first" ] || [ "$SECONDS" -ge "$end" ]; do sleep 0.05; done
scancel "${jid}_2"
finish "$jid"
[ "$(state "${jid}_2")" = CANCELLED ] || fail "task 2 was not cancelled: $(state "${jid}_2")"
[ -e "$last" ] && fail "task 2 ended before it was cancelled: no part of it was left to finish"
for k in 0 1 3; do [ "$(state "${jid}_$k")" = COMPLETED ] || fail "task $k beside the cancelled one: $(state "${jid}_$k")"; done
for f in requeue/*; do cmp -s "$f" "plain/$(basename "$f")" || fail "cancelling left $f that is not the plain run's"; done
before=$(stat -c '%n %i %Y' requeue/*)
jid=$(VELMORANT_SHARDS=4 submit --array=2 --cpus-per-task=1 -- --skip-existing --out-dir requeue --seed 11 \
  "${slow[@]}" "${reversed[@]}")
finish "$jid"
[ "$(state "${jid}_2")" = COMPLETED ] || fail "task 2 submitted again: $(state "${jid}_2"): $(cat "logs/${jid}_2.out")"
same requeue
while read -r name inode mtime; do
  [ "$(stat -c '%i %Y' "$name")" = "$inode $mtime" ] || fail "submitting again rewrote $name"
done <<<"$before"
grep -q "skipped: $first is already there" "logs/${jid}_2.out" || fail "the task run again did not report $first skipped"
grep -q " -> $last" "logs/${jid}_2.out" || fail "the task run again did not paint $last: $(cat "logs/${jid}_2.out")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s); the cluster's logs: $dir/slurm/logs"
  exit 1
fi
echo "shards on Slurm: all checks passed"
