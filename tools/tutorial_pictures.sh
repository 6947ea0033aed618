#!/usr/bin/env bash
# Takes the tutorial pictures with the program's own screenshots: for each line
# of tools/tutorial_pictures.txt it runs quillbeat with that line's options and
# --screenshot on a virtual display (scripts/xvfb.sh), then converts the PNG to
# WebP with cwebp (Debian's "webp") into src/help/tutorial/, with a JACK server
# (dummy driver, scripts/jack_server.sh) for the toolbar's audio. Each run has its
# own data folder and temporary folder, so nothing of the user's is read or
# changed.
#
#   tools/tutorial_pictures.sh [QUILLBEAT] [NAME ...]
#
# QUILLBEAT defaults to build/release/quillbeat (make build first). NAMEs limit
# the run to the pictures whose file names contain them; without NAMEs every
# picture is taken again and pictures in the assets folders that no line names
# any more are removed. The run can be repeated at any time: each picture is
# written over. The pictures are committed, so the build itself needs no
# display; run this after a change of the panel, the screens or a recipe, look
# at the pictures, then commit them (the tutorial set's stamp changes with them).
#
# A line is: the picture's path under src/help/tutorial, the view ("panel": the
# panel and the status bar below it, without the toolbar and the jack row;
# "window": the whole window), then the program's options.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/release/quillbeat"
if [ $# -gt 0 ] && [ -f "$1" ]; then
  program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  shift
fi
command -v cwebp >/dev/null || { echo "cwebp is missing: apt-get install webp" >&2; exit 1; }
[ -x "$program" ] || { echo "no program at $program (make build)" >&2; exit 1; }
tutorial="$root/src/help/tutorial"

display="$(bash "$root/scripts/xvfb.sh" start "tutorial-pictures-$$")"
work="$(mktemp -d)"
# A sound server (dummy driver), so that the toolbar shows an open output, as
# on a musician's machine, and not "No audio".
server="tutorial-pictures-$$"
trap 'bash "$root/scripts/xvfb.sh" stop "$server" >/dev/null 2>&1 || true
      bash "$root/scripts/jack_server.sh" stop "$server" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
bash "$root/scripts/jack_server.sh" start "$server"

taken=()
while read -r target view options; do
  case "$target" in ''|'#'*) continue ;; esac
  if [ $# -gt 0 ]; then
    keep=0
    for name in "$@"; do [[ "$target" == *"$name"* ]] && keep=1; done
    [ $keep -eq 1 ] || continue
  fi
  case "$view" in
    panel) crop=(-crop 0 150 1060 750) ;;
    window) crop=() ;;
    *) echo "$target: the view is \"panel\" or \"window\", not \"$view\"" >&2; exit 1 ;;
  esac
  name="$(basename "$target" .webp)"
  # Each picture runs in a folder of its own: two tutorials may name pictures alike.
  run="$work/${target//\//_}"
  mkdir -p "$run/appdata" "$run/tmp"
  # The options are words of the recipe, split on blanks on purpose.
  # shellcheck disable=SC2086
  env APPDATA="$run/appdata" TMPDIR="$run/tmp" DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 JACK_DEFAULT_SERVER="$server" \
    timeout 120 "$program" $options --size 1060x900 --screenshot="$name" </dev/null >/dev/null 2>"$run/stderr" ||
    { echo "quillbeat failed for $target:" >&2; cat "$run/stderr" >&2; exit 1; }
  png="$(ls "$run/tmp/quillbeat-shots/"shot-*-"$name".png 2>/dev/null | head -n1 || true)"
  [ -n "$png" ] || { echo "no screenshot for $target" >&2; exit 1; }
  mkdir -p "$(dirname "$tutorial/$target")"
  cwebp -quiet -q 80 -m 6 "${crop[@]}" "$png" -o "$tutorial/$target"
  taken+=("$target")
  echo "$target $(stat -c %s "$tutorial/$target") bytes"
done < "$root/tools/tutorial_pictures.txt"

# A whole run leaves no picture that no recipe names.
if [ $# -eq 0 ]; then
  for file in "$tutorial"/tut*/assets/*; do
    [ -e "$file" ] || continue
    rel="${file#"$tutorial"/}"
    named=0
    for t in "${taken[@]}"; do [ "$t" == "$rel" ] && named=1; done
    [ $named -eq 1 ] || { rm -f "$file"; echo "removed $rel"; }
  done
fi
