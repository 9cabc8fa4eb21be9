#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in its own folder
# (default build-san) and runs the tests there, leaks included. Media archives are built by
# the sanitized mediabuild, so the tools are checked too.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-san}"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/san-launch.sh" >/dev/null
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
# print_suppressions=0: the "Suppressions used" summary of a clean run would land in the
# standard error that end-to-end tests compare.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
cmake --build "$build" -j "${JOBS:-$(nproc)}"
export VORLAN_MESSAGEBOX=stderr
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
bash scripts/with-display.sh ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600
