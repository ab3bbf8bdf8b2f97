#!/bin/bash
# Builds the PNG reader fuzzer with clang (libFuzzer, ASan, UBSan) against an instrumented
# libpng (scripts/fuzz-libs.sh) and runs it.
# Usage: scripts/fuzz-png.sh [seconds=600] [build-dir=build-fuzz] [extra libFuzzer flags...]
# Crashes land in <build-dir>/artifacts-png; the corpus grows in <build-dir>/corpus-png,
# seeded with the committed one (tests/fuzz/corpus-png) and freshly made seeds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
out=${2:-$root/build-fuzz}
shift $(($# < 2 ? $# : 2))
mkdir -p "$out/corpus-png" "$out/artifacts-png"

bash "$root/scripts/fuzz-libs.sh" "$out"
libs=$out/libs
flags=(-std=c++17 -g -O1 -I"$libs/include" -I"$root" -Wall -Wextra)
sources=("$root/formats/Png.cpp" "$root/formats/PictureLimits.cpp")
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$root/tests/fuzz/fuzz_png.cpp" "${sources[@]}" "$libs/lib/libpng16.a" -lz -o "$out/fuzz_png"
clang++ "${flags[@]}" "$root/tests/fuzz/make_picture_seeds.cpp" -lpng -ljpeg -lz -o "$out/make_png_seeds"

"$out/make_png_seeds" png "$out/corpus-png"
cp -n "$root"/tests/fuzz/corpus-png/* "$out/corpus-png/" 2>/dev/null || true

# The reader's own limit is far below -rss_limit_mb, so running out of memory is a finding.
"$out/fuzz_png" "$out/corpus-png" -max_total_time="$seconds" -max_len=262144 -rss_limit_mb=2048 \
  -artifact_prefix="$out/artifacts-png/" -print_final_stats=1 "$@"
