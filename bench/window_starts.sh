#!/usr/bin/env bash
# Starts of the program's window on a busy machine: COUNT screenshot runs
# (200 by default), PARALLEL at a time (1 by default), while one busy loop runs
# on every core. Each must open its window and take its shot; a start that
# ends without it (a window that found "no display") counts as failed. The
# display is a virtual one of its own that resets whenever its last client
# leaves, so that starts meet the moment a server hangs up new connections.
# Prints "N of COUNT starts opened the window" and each failure's error; exits
# 1 when any failed.
#   bench/window_starts.sh [PROGRAM] [COUNT] [PARALLEL]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$here/build/release/quillbeat}"
count="${2:-200}"
parallel="${3:-1}"
name="window-starts-$$"
work="$(mktemp -d)"
busy=()

cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  bash "$here/scripts/xvfb.sh" stop "$name"
  rm -rf "$work"
}
trap cleanup EXIT

DISPLAY="$(QUILL_XVFB_RESET=1 bash "$here/scripts/xvfb.sh" start "$name")"
export DISPLAY
export LIBGL_ALWAYS_SOFTWARE="${LIBGL_ALWAYS_SOFTWARE:-1}"
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  busy+=("$!")
done

# One start: its exit code, and its error line when it has one. A start that
# does not end within a minute is stopped and counts as failed.
start_once() {
  local dir="$work/$1"
  mkdir -p "$dir"
  local code=0
  APPDATA="$dir/appdata" TMPDIR="$dir" timeout -k 5 60 "$program" --empty --screenshot="start$1" \
    >"$dir/out" 2>"$dir/err" || code=$?
  if [ "$code" -eq 0 ] && ls "$dir"/quillbeat-shots/*.png >/dev/null 2>&1; then
    echo "ok"
  else
    echo "failed (exit $code): $(grep -m1 '^Error' "$dir/err" || echo 'no shot')"
  fi
  rm -rf "$dir"
}
export -f start_once
export program work

started=$SECONDS
seq "$count" | xargs -P "$parallel" -I{} bash -c 'start_once {}' >"$work/results"
opened="$(grep -c '^ok$' "$work/results" || true)"
echo "$opened of $count starts opened the window ($parallel at a time, $(nproc) busy threads, $((SECONDS - started)) s)"
grep -v '^ok$' "$work/results" | sort | uniq -c || true
[ "$opened" -eq "$count" ]
