#!/bin/bash
# Builds libpng and libjpeg-turbo from Debian's source packages with the fuzzing
# instrumentation (libFuzzer coverage, ASan, UBSan), so the fuzzers see and check the
# decoders' own code and every write they make into our buffers.
# Usage: scripts/fuzz-libs.sh [build-dir=build-fuzz]; installs into <build-dir>/libs.
# Needs network access to Debian's source archive once; later runs reuse the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-fuzz}
libs=$out/libs
mkdir -p "$libs"
exec 9>"$libs/.lock"
flock 9  # both fuzz scripts may start at once
[ -f "$libs/lib/libpng16.a" ] && [ -f "$libs/lib/libjpeg.a" ] && exit 0

work=$libs/src
rm -rf "$work" && mkdir -p "$work/lists/partial"
# A private source list: the machine's apt configuration is left as it is.
cat >"$work/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
LIST
apt=(apt-get -q -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$work/lists" -o Debug::NoLocking=1)
"${apt[@]}" update >/dev/null
(cd "$work" && "${apt[@]}" source libpng1.6 libjpeg-turbo >/dev/null 2>&1)

cflags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
png=$(find "$work" -maxdepth 1 -type d -name 'libpng1.6-*' | head -1)
(cd "$png" && CC=clang CFLAGS="$cflags" ./configure -q --prefix="$libs" --disable-shared --enable-static \
  --disable-tools >/dev/null && make -s -j2 install >/dev/null)
jpeg=$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)
cmake -S "$jpeg" -B "$work/jpeg-build" -DCMAKE_C_COMPILER=clang -DCMAKE_C_FLAGS="$cflags" \
  -DCMAKE_BUILD_TYPE=None -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DCMAKE_INSTALL_PREFIX="$libs" -DCMAKE_INSTALL_LIBDIR="$libs/lib" >/dev/null
cmake --build "$work/jpeg-build" -j2 >/dev/null
cmake --install "$work/jpeg-build" >/dev/null
echo "instrumented libpng and libjpeg-turbo in $libs"
