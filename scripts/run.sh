#!/usr/bin/env bash
# Runs the program built in the given tree: the window, with the default audio
# output and the MIDI ports of the settings. Where there is no display to open
# it on, says so and renders the demo project offline to a WAV file instead.
set -euo pipefail
tree="$1"
out="build/demo.wav"

render_demo() {
  echo "No display to open the window on: rendering the demo instead."
  "$tree/quillbeat" --render-wav "$out"
  echo "Rendered 8 seconds of the demo project to $out"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  render_demo
  exit 0
fi

err="$(mktemp)"
trap 'rm -f "$err"' EXIT
# The program's standard error is shown and kept, to tell a missing display
# from other failures. Ctrl+C closes the window (which saves the session);
# tee outlives it to pass on what the program still writes.
set +e
{ "$tree/quillbeat" 2>&1 1>&3 3>&- | (trap '' INT TERM; exec tee "$err" 1>&2); } 3>&1
status=${PIPESTATUS[0]}
set -e
if [ "$status" -eq 1 ] && grep -q '^Error: no display' "$err"; then
  render_demo
  exit 0
fi
exit "$status"
