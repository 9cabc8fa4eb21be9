#!/usr/bin/env bash
# Starts a program of the sanitizer build (tests, and through them the game and the tools)
# with Mesa's software driver loaded for the whole process. The driver is otherwise unloaded
# when the GL library closes, and what it still holds in its own static data would show as
# leaks of an unknown module that no suppression can name.
set -euo pipefail
asan="$(g++ -print-file-name=libasan.so)"
driver="/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so"
preload="$asan"
[ -f "$driver" ] && preload="$preload $driver"
export LD_PRELOAD="$preload${LD_PRELOAD:+ $LD_PRELOAD}"
exec "$@"
