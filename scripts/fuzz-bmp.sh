#!/bin/bash
# Builds the BMP reader fuzzer with clang (libFuzzer, ASan, UBSan) and runs it.
# Usage: scripts/fuzz-bmp.sh [seconds=600] [build-dir=build-fuzz]
# Crashes land in <build-dir>/artifacts; the corpus grows in <build-dir>/corpus, seeded
# with the committed one (tests/fuzz/corpus-bmp).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
out=${2:-$root/build-fuzz}
mkdir -p "$out/corpus" "$out/artifacts"

flags=(-std=c++17 -g -O1 -I"$root" -Wall -Wextra)
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$root/tests/fuzz/fuzz_bmp.cpp" "$root"/formats/*.cpp -lpng -ljpeg -o "$out/fuzz_bmp"
clang++ "${flags[@]}" "$root/tests/fuzz/make_bmp_seeds.cpp" "$root"/formats/*.cpp -lpng -ljpeg \
  -o "$out/make_bmp_seeds"

"$out/make_bmp_seeds" "$out/corpus"
cp -n "$root"/tests/fuzz/corpus-bmp/* "$out/corpus/" 2>/dev/null || true
samples=$root/../shared/bmp-samples
if [ -d "$samples" ]; then
  find "$samples" -name '*.bmp' -exec cp {} "$out/corpus/" \;
fi

# A small malloc limit: the reader must never allocate more than the input holds.
"$out/fuzz_bmp" "$out/corpus" -max_total_time="$seconds" -max_len=65536 \
  -malloc_limit_mb=64 -rss_limit_mb=1024 -artifact_prefix="$out/artifacts/" -print_final_stats=1
