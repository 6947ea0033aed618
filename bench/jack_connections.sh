#!/usr/bin/env bash
# Counts the clients the program opens on a JACK server in its first seconds:
# a server of its own (dummy driver, verbose log), two peers with MIDI ports
# (and one audio port), the program started with settings that name those MIDI
# ports, ended with SIGTERM after SECONDS; every client it opened is one
# "ClientExternalOpen" line of the server's log.
#   bench/jack_connections.sh PROGRAM [SECONDS]    (default 6; needs DISPLAY)
# Every wait is bounded: the server's start by scripts/jack_server.sh's own
# limit, each client and the program by `timeout`.
set -euo pipefail
program="$1"
seconds="${2:-6}"
here="$(cd "$(dirname "$0")" && pwd)"
name="quill-count-$$"
run="$(mktemp -d)"
log="/tmp/quill-jack-$name.log"
peers=()
# The peers go first (killed: they do not end on SIGTERM), then the server: a
# server stopped while it still waits on a client is killed, and a killed
# server keeps its place among the few the machine's JACK allows.
cleanup() {
  for p in "${peers[@]}"; do
    for child in $(pgrep -P "$p" || true); do kill -KILL "$child" 2>/dev/null || true; done
    kill -KILL "$p" 2>/dev/null || true
  done
  sleep 0.2
  bash "$here/../scripts/jack_server.sh" stop "$name"
  rm -rf "$run" "$log"
}
trap cleanup EXIT

# The server as scripts/jack_server.sh starts it, but verbose, its log written
# line by line.
stdbuf -oL -eL jackd -v --no-realtime -n "$name" -d dummy -r 48000 -p 256 >"$log" 2>&1 &
echo $! >"/tmp/quill-jack-$name.pid"
up=0
for _ in $(seq 1 100); do
  if JACK_DEFAULT_SERVER="$name" timeout -k 1 3 jack_lsp >/dev/null 2>&1; then up=1; break; fi
  sleep 0.1
done
if [ "$up" -ne 1 ]; then
  echo "the JACK server did not start; its log:" >&2
  cat "$log" >&2
  exit 1
fi
export JACK_DEFAULT_SERVER="$name"
timeout -s KILL 60 jack_midiseq seq 24000 0 60 8000 >/dev/null 2>&1 &
peers+=($!)
timeout -s KILL 60 jack_midisine >/dev/null 2>&1 &
peers+=($!)
disown -a
sleep 1

mkdir -p "$run/appdata/Quillbeat" "$run/tmp"
printf '{"midi_in":"seq:out","midi_out":"midisine:midi_in"}\n' >"$run/appdata/Quillbeat/settings.json"
before=$(grep -c "ClientExternalOpen" "$log" || true)
(cd "$run" && APPDATA="$run/appdata" TMPDIR="$run/tmp" timeout -k 5 -s TERM "$seconds" "$program" --empty \
  >/dev/null 2>"$run/err.txt") || true
after=$(grep -c "ClientExternalOpen" "$log" || true)
echo "clients opened on the JACK server in the first $seconds s: $((after - before))"
grep "ClientExternalOpen" "$log" | tail -n "$((after - before))" | sed 's/.*name = /  /' | sort | uniq -c
echo "lines on standard error: $(grep -v '^Jack:' "$run/err.txt" | wc -l)"
