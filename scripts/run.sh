#!/usr/bin/env bash
# Runs the program built in the given tree. There is no window yet, so this runs
# the batch mode that exists: an offline render of the demo project to a WAV file.
set -euo pipefail
tree="$1"
out="build/demo.wav"
"$tree/quillbeat" --render-wav "$out"
echo "Rendered 8 seconds of the demo project to $out"
