#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, pixel (headless OpenGL)
# and GUI (each GUI test starts its own Xvfb).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure -j2 --timeout 600
