#!/usr/bin/env bash
# Runs every test: unit, OpenGL and end-to-end tests on a virtual display, audio on the
# null device, message boxes to stderr.
set -euo pipefail
build="${1:-build}"
export VORLAN_MESSAGEBOX=stderr
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
cd "$(dirname "$0")/.."
bash scripts/with-display.sh ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
if [ -x scripts/run-fuzz.sh ]; then
  bash scripts/run-fuzz.sh short
fi
