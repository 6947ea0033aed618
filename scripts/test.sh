#!/usr/bin/env bash
# Runs every test registered in each given build tree, with a JACK server (dummy
# driver) running for the device and port tests. QUILL_REQUIRE_JACK tells those
# tests that the server must be reachable: without it they skip.
set -euo pipefail
server="quill-test-$$"
bash "$(dirname "$0")/jack_server.sh" start "$server"
trap 'bash "$(dirname "$0")/jack_server.sh" stop "$server"' EXIT
export JACK_DEFAULT_SERVER="$server"
export QUILL_REQUIRE_JACK=1
status=0
for tree in "$@"; do
  echo "== ctest in $tree"
  if ! ctest --test-dir "$tree" -j "$(nproc)" --output-on-failure --timeout 900; then
    status=1
  fi
done
exit $status
