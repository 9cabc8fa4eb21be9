#!/usr/bin/env bash
# Runs every test: the fuzzers briefly, then unit, OpenGL and end-to-end tests on a virtual
# display, with audio on the null device and message boxes on stderr.
set -euo pipefail
build="${1:-build}"
export VORLAN_MESSAGEBOX=stderr
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
cd "$(dirname "$0")/.."
bash scripts/run-fuzz.sh short
bash scripts/with-display.sh ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
