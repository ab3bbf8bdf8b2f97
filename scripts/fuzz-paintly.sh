#!/bin/bash
# Builds the Paintly engine fuzzer with clang (libFuzzer, ASan, UBSan) and runs it on a
# memory canvas.
# Usage: scripts/fuzz-paintly.sh [seconds=600] [build-dir=build-fuzzp] [libFuzzer flags...]
# Crashes land in <build-dir>/artifacts; the corpus grows in <build-dir>/corpus, seeded
# with the committed one (tests/fuzz/corpus-paintly). FUZZ_PAINTLY_SHOW=1 makes the
# target print what each input decodes to: fuzz_paintly <file> then reproduces one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
out=${2:-$root/build-fuzzp}
mkdir -p "$out/corpus" "$out/artifacts"

sources=("$root"/formats/*.cpp "$root"/settings/*.cpp "$root"/document/*.cpp "$root"/analysis/*.cpp "$root"/paint/*.cpp "$root"/brushes/*.cpp "$root"/paintly/*.cpp
  "$root"/canvas/*.cpp "$root"/export/*.cpp)
flags=(-std=c++17 -g -O1 -I"$root" -DTOML_HEADER_ONLY=0 -DTOML_SHARED_LIB=1 -Wall -Wextra)
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$root/tests/fuzz/fuzz_paintly.cpp" "${sources[@]}" -pthread -ltomlplusplus -lpng -ljpeg -o "$out/fuzz_paintly"

cp -n "$root"/tests/fuzz/corpus-paintly/* "$out/corpus/" 2>/dev/null || true

# Mesa keeps driver allocations for the life of the process; those are not ours.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
# stdout is closed (-close_fd_mask=1): an unknown stroke type prints a line per stroke.
"$out/fuzz_paintly" "$out/corpus" -max_total_time="$seconds" -max_len=10000 -timeout=10 \
  -malloc_limit_mb=512 -rss_limit_mb=2048 -close_fd_mask=1 -artifact_prefix="$out/artifacts/" \
  -print_final_stats=1 "${@:3}"
