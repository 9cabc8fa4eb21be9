#!/usr/bin/env bash
# Starts the game; says clearly what to do when there is no display.
set -euo pipefail
game="$1"
shift || true
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
There is no display to open the game's window on (DISPLAY and WAYLAND_DISPLAY are unset).
Run it on a desktop session, or on a virtual display:
  bash scripts/with-display.sh $game -safe
MSG
  exit 1
fi
exec "$game" "$@"
