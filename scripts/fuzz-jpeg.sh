#!/bin/bash
# Builds the JPEG reader fuzzer with clang (libFuzzer, ASan, UBSan) against an instrumented
# libjpeg-turbo (scripts/fuzz-libs.sh) and runs it.
# Usage: scripts/fuzz-jpeg.sh [seconds=600] [build-dir=build-fuzz] [extra libFuzzer flags...]
# Crashes land in <build-dir>/artifacts-jpeg; the corpus grows in <build-dir>/corpus-jpeg,
# seeded with the committed one (tests/fuzz/corpus-jpeg) and freshly made seeds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
out=${2:-$root/build-fuzz}
shift $(($# < 2 ? $# : 2))
mkdir -p "$out/corpus-jpeg" "$out/artifacts-jpeg"

bash "$root/scripts/fuzz-libs.sh" "$out"
libs=$out/libs
flags=(-std=c++17 -g -O1 -I"$libs/include" -I"$root" -Wall -Wextra)
sources=("$root/formats/Jpeg.cpp" "$root/formats/ExifOrientation.cpp" "$root/formats/PictureLimits.cpp")
clang++ "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$root/tests/fuzz/fuzz_jpeg.cpp" "${sources[@]}" "$libs/lib/libjpeg.a" -o "$out/fuzz_jpeg"
clang++ "${flags[@]}" "$root/tests/fuzz/make_picture_seeds.cpp" -lpng -ljpeg -lz -o "$out/make_jpeg_seeds"

"$out/make_jpeg_seeds" jpeg "$out/corpus-jpeg"
cp -n "$root"/tests/fuzz/corpus-jpeg/* "$out/corpus-jpeg/" 2>/dev/null || true

# The reader's own limit is far below -rss_limit_mb, so running out of memory is a finding.
"$out/fuzz_jpeg" "$out/corpus-jpeg" -max_total_time="$seconds" -max_len=262144 -rss_limit_mb=2048 \
  -artifact_prefix="$out/artifacts-jpeg/" -print_final_stats=1 "$@"
