#!/usr/bin/env bash
# Starts or stops the JACK server the device tests play through: the dummy driver
# at 48000 Hz, so no sound card is needed. Each run gets its own server name, so
# test runs in several clones on one machine do not meet.
#   jack_server.sh start NAME   -> starts it and waits until clients can connect
#   jack_server.sh stop NAME
set -euo pipefail
cmd="$1"
name="$2"
pidfile="/tmp/quill-jack-$name.pid"
case "$cmd" in
  start)
    jackd --no-realtime -n "$name" -d dummy -r 48000 -p 256 >"/tmp/quill-jack-$name.log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 1 100); do
      if JACK_DEFAULT_SERVER="$name" jack_lsp >/dev/null 2>&1; then exit 0; fi
      if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then break; fi
      sleep 0.1
    done
    echo "the JACK server did not start:" >&2
    cat "/tmp/quill-jack-$name.log" >&2
    exit 1
    ;;
  stop)
    if [ -f "$pidfile" ]; then
      kill "$(cat "$pidfile")" 2>/dev/null || true
      rm -f "$pidfile"
    fi
    ;;
esac
