#!/usr/bin/env bash
# Runs every test registered in each given build tree.
set -euo pipefail
status=0
for tree in "$@"; do
  echo "== ctest in $tree"
  if ! ctest --test-dir "$tree" -j "$(nproc)" --output-on-failure --timeout 300; then
    status=1
  fi
done
exit $status
