#!/usr/bin/env bash
# The CPU time of the program idling with its window open: nothing playing, no
# input, over 10 seconds once start-up is over (the user-interface thread has
# used under a tenth of a core for two seconds running, or 60 s have passed:
# on a busy machine opening the audio device and decoding the demo's samples
# take several seconds). Reports the whole process and
# its user-interface (main) thread, in percent of one core. Without DISPLAY it
# starts a virtual display of its own (scripts/xvfb.sh).
#   bench/idle_cpu.sh [PROGRAM] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$here/build/release/quillbeat}"
seconds="${2:-10}"
name="idle-cpu-$$"
appdata="$(mktemp -d)"
pid=""

cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  if [ -n "${own_display:-}" ]; then bash "$here/scripts/xvfb.sh" stop "$name"; fi
  rm -rf "$appdata"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  DISPLAY="$(bash "$here/scripts/xvfb.sh" start "$name")"
  export DISPLAY
  own_display=1
fi
export LIBGL_ALWAYS_SOFTWARE="${LIBGL_ALWAYS_SOFTWARE:-1}"

APPDATA="$appdata" "$program" >/dev/null 2>&1 &
pid=$!
ticks() { awk '{ print $14 + $15 }' "$1"; }
hz="$(getconf CLK_TCK)"
sleep 2
quiet=0
for _ in $(seq 60); do
  a="$(ticks "/proc/$pid/task/$pid/stat")"
  sleep 1
  b="$(ticks "/proc/$pid/task/$pid/stat")"
  if [ $((b - a)) -lt $((hz / 10)) ]; then quiet=$((quiet + 1)); else quiet=0; fi
  [ "$quiet" -ge 2 ] && break
done
p0="$(ticks "/proc/$pid/stat")"
m0="$(ticks "/proc/$pid/task/$pid/stat")"
sleep "$seconds"
p1="$(ticks "/proc/$pid/stat")"
m1="$(ticks "/proc/$pid/task/$pid/stat")"

awk -v p="$((p1 - p0))" -v m="$((m1 - m0))" -v hz="$hz" -v s="$seconds" 'BEGIN {
  printf "idle over %d s: process %.2f %% of one core, user-interface thread %.2f %%\n",
         s, 100 * p / hz / s, 100 * m / hz / s
}'
