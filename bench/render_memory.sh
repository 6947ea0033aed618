#!/usr/bin/env bash
# Peak resident size of --render-wav for renders of growing length: the render
# streams into its file, so the peak stays the same however long it runs.
#
#   bench/render_memory.sh [build/release/quillbeat] [minutes ...]   # default 1 5 20
#
# Prints one line per render: minutes, peak resident size in KiB, seconds taken.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/release/quillbeat}"
shift || true
minutes=("$@")
[ ${#minutes[@]} -eq 0 ] && minutes=(1 5 20)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export APPDATA="$work/appdata"
mkdir -p "$APPDATA"
echo "minutes peak_rss_kib seconds"
for m in "${minutes[@]}"; do
  /usr/bin/time -f "%M %e" -o "$work/time.txt" \
    "$program" --render-wav "$work/out.wav" --seconds "$((m * 60))" >/dev/null
  read -r rss secs < "$work/time.txt"
  echo "$m $rss $secs"
  rm -f "$work/out.wav"
done
