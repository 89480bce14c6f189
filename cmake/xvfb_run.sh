#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: xvfb_run.sh [--screen WxHxD] COMMAND [ARGS...]
# It also gets folders of its own for stored settings, data and run-time files (XDG_CONFIG_HOME,
# XDG_DATA_HOME, XDG_RUNTIME_DIR), so that runs at the same time never read or write each other's
# settings, project cache or port registry; they go with the display.
# The X server picks a free display number itself (-displayfd), so runs that start at the same time
# (parallel tests, several builds on one machine) never end up on one display or on none. It is not
# reset when its last client goes, so a test program that closes one application and opens the next
# keeps its display.
set -uo pipefail
screen="1280x1024x24"
if [ "${1:-}" = "--screen" ]; then
  screen="$2"
  shift 2
fi
dir="$(mktemp -d)"
mkdir -m 700 "$dir/config" "$dir/data" "$dir/runtime"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 1 300); do
  [ -s "$dir/display" ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "xvfb_run.sh: the virtual display did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "xvfb_run.sh: the virtual display did not start in time" >&2
  exit 1
fi
DISPLAY=":$(head -n1 "$dir/display")" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
  XDG_RUNTIME_DIR="$dir/runtime" "$@"
