#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private virtual one (Xvfb with
# Mesa's software OpenGL) that is stopped afterwards.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
# Xvfb picks a free display number itself and writes it to the pipe, so parallel runs
# never share one. -noreset: by default the server resets whenever its last client leaves,
# and a test program connecting during that reset is refused ("x11 not available").
fifo=$(mktemp -u)
mkfifo "$fifo"
exec 3<>"$fifo"
rm -f "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
number=""
if ! read -r -t 30 number <&3 || [ -z "$number" ]; then
  echo "with-display: Xvfb did not start" >&2
  exit 1
fi
exec 3<&-
export DISPLAY=":$number"
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
"$@"
