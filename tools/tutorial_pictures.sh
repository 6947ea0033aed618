#!/usr/bin/env bash
# Takes the tutorial pictures with the program's own screenshots: for each line
# of tools/tutorial_pictures.txt it runs quillbeat with those options and
# --screenshot on a virtual display, then converts the PNG to WebP with cwebp
# (Debian's "webp") into the tutorial folder. Each run has its own data folder
# and temporary folder, so nothing of the user's is read or changed.
#   tools/tutorial_pictures.sh [QUILLBEAT] [NAME ...]
# QUILLBEAT defaults to build/release/quillbeat; NAMEs limit the run to the
# pictures whose file names contain them. The pictures are committed, so the
# build itself needs no display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/release/quillbeat}"
shift || true
command -v cwebp >/dev/null || { echo "cwebp is missing: apt-get install webp" >&2; exit 1; }
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

display="$(bash "$root/scripts/xvfb.sh" start tutorial-pictures)"
work="$(mktemp -d)"
trap 'bash "$root/scripts/xvfb.sh" stop tutorial-pictures; rm -rf "$work"' EXIT

while read -r target options; do
  case "$target" in ''|'#'*) continue ;; esac
  if [ $# -gt 0 ]; then
    keep=0
    for name in "$@"; do [[ "$target" == *"$name"* ]] && keep=1; done
    [ $keep -eq 1 ] || continue
  fi
  name="$(basename "$target" .webp)"
  run="$work/$name"
  mkdir -p "$run/appdata" "$run/tmp"
  # shellcheck disable=SC2086  # the options are words of the recipe
  env APPDATA="$run/appdata" TMPDIR="$run/tmp" DISPLAY="$display" \
    timeout 120 "$program" $options --screenshot="$name" </dev/null >/dev/null
  png="$(ls "$run/tmp/quillbeat-shots/"shot-*-"$name".png 2>/dev/null | head -n1 || true)"
  [ -n "$png" ] || { echo "no screenshot for $target" >&2; exit 1; }
  mkdir -p "$(dirname "$root/src/help/tutorial/$target")"
  cwebp -quiet -q 80 "$png" -o "$root/src/help/tutorial/$target"
  echo "$target"
done < "$root/tools/tutorial_pictures.txt"
