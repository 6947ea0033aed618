#!/usr/bin/env bash
# Runs every test registered in each given build tree, with a JACK server (dummy
# driver) running for the device and port tests and a virtual display (Xvfb, with
# Mesa's software OpenGL) for the window tests. QUILL_REQUIRE_JACK and
# QUILL_REQUIRE_DISPLAY tell those tests that the server and the display must be
# reachable: without them they skip.
set -euo pipefail
here="$(dirname "$0")"
# A JACK client waits for its server's first answer on a socket in /dev/shm
# named after the client alone ("jack_lsp_0_0", "jack_Quillbeat_0_0"),
# whatever its server, and the servers share one registry there: runs in
# several clones on one machine, each with servers of its own, would still
# meet (a client's opening fails, or reaches another run's server). Where
# the run may (root), it takes a /dev/shm and System V IPC of its own.
if [ -z "${QUILL_TEST_OWN_SHM:-}" ]; then
  if unshare -m -i --propagation private true 2>/dev/null; then
    exec unshare -m -i --propagation private bash -c \
      'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && QUILL_TEST_OWN_SHM=1 exec bash "$0" "$@"' "$0" "$@"
  fi
  echo "note: this run shares /dev/shm: JACK clients of test runs in other clones can meet its own" >&2
fi
server="quill-test-$$"
# No PulseAudio server is started on a program's behalf (the client library
# would, for a user other than root): a test without a sound server finds
# none, and the tests that want one run their own.
pulse_config="$(mktemp)"
echo "autospawn = no" >"$pulse_config"
export PULSE_CLIENTCONFIG="$pulse_config"
cleanup() {
  bash "$here/jack_server.sh" stop "$server"
  bash "$here/xvfb.sh" stop "$server"
  rm -f "$pulse_config"
}
trap cleanup EXIT
bash "$here/jack_server.sh" start "$server"
export JACK_DEFAULT_SERVER="$server"
export QUILL_REQUIRE_JACK=1
DISPLAY="$(bash "$here/xvfb.sh" start "$server")"
export DISPLAY
export LIBGL_ALWAYS_SOFTWARE=1
export QUILL_REQUIRE_DISPLAY=1
status=0
for tree in "$@"; do
  echo "== ctest in $tree"
  # Each test has 15 minutes, the whole tree an hour and a half.
  if ! timeout -k 60 5400 ctest --test-dir "$tree" -j "$(nproc)" --output-on-failure --timeout 900; then
    status=1
  fi
done
exit $status
