#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, pixel (the memory canvas)
# and GUI (each GUI test starts its own Xvfb). Then the same tests again in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails the run, and
# the pixel tests once more under ThreadSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"

echo "== Release build and tests"
bash "$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j2 --timeout 600)

echo "== Sanitizer build and tests"
bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVELMORANT_SANITIZE=ON
# intercept_tls_get_addr=0: this GCC's leak checker can crash reading the thread-local
# blocks of libraries the OpenGL loader opens ("Tracer caught signal 11"), depending only
# on how the test binary happens to be laid out.
export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
(cd "$root/build-asan" && ctest --output-on-failure -j2 --timeout 900)

echo "== ThreadSanitizer build: the threaded canvas and the runs that use it"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORANT_TSAN=ON -DVELMORANT_GUI=OFF >/dev/null
cmake --build "$root/build-tsan" -j"$(nproc)" --target pixel_tests
TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan-suppressions.txt" "$root/build-tsan/tests/pixel_tests"
