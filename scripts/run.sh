#!/usr/bin/env bash
# Starts the program built in the given tree.
set -euo pipefail
tree="$1"
exec "$tree/quillbeat"
