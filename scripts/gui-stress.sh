#!/usr/bin/env bash
# The long GUI stress run: tests/gui/stress.py against the sanitizer build, one seed after
# another, each for SECONDS of random mouse and keyboard input under its own Xvfb.
# Usage: scripts/gui-stress.sh [SECONDS=300] [SEED...]   (no seed: one from the clock)
# Environment: BUILD (build folder, default build-gui-stress-asan), SANITIZE=OFF for a
# plain RelWithDebInfo build. Each seed leaves its actions log, and on failure a
# screenshot and the program's output, in $BUILD/gui-stress/seed-N; a failure prints the
# command that replays it.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=${1:-300}
shift || true
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=($(( $(date +%s) % 1000000 )))
sanitize=${SANITIZE:-ON}
if [ "$sanitize" = ON ]; then
  build=${BUILD:-$root/build-gui-stress-asan}
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVELMORANT_SANITIZE=ON >/dev/null || exit 1
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
else
  build=${BUILD:-$root/build-gui-stress}
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
cmake --build "$build" -j"$(nproc)" --target velmorant >/dev/null || { echo "the build failed"; exit 1; }

failed=0
for seed in "${seeds[@]}"; do
  echo "== seed $seed, $seconds seconds"
  /usr/bin/python3 "$root/tests/gui/stress.py" "$build/velmorant" "$build/gui-stress/seed-$seed" \
    --seed "$seed" --duration "$seconds" || failed=$((failed + 1))
done
echo "== ${#seeds[@]} seeds, $failed failed"
[ "$failed" = 0 ]
