#!/usr/bin/env bash
# Starts or stops the JACK server the device tests play through: the dummy driver
# at 48000 Hz, so no sound card is needed. Each run gets its own server name;
# the clients of runs in several clones on one machine are kept apart by
# scripts/test.sh (JACK names a client's socket after the client alone).
#   jack_server.sh start NAME   -> starts it and waits until clients can connect
#   jack_server.sh stop NAME
# A JACK client waits for good on a server that cannot answer, so every
# question to it has a time limit (3 s): a server that leaves two questions
# unanswered, or is not up within QUILL_JACK_START_LIMIT seconds (30 by
# default), is stopped again and its log shown. The server writes its log line
# by line, so that the log of one that never answers says how far it got.
set -euo pipefail
cmd="$1"
name="$2"
pidfile="/tmp/quill-jack-$name.pid"
logfile="/tmp/quill-jack-$name.log"
# What the last question to a starting server said.
answerfile="/tmp/quill-jack-$name.answer"
limit="${QUILL_JACK_START_LIMIT:-30}"

# Ends the server of the pid file, waiting at most 5 seconds for it.
stop_server() {
  [ -f "$pidfile" ] || return 0
  local pid
  pid="$(cat "$pidfile")"
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$pidfile"
}

case "$cmd" in
  start)
    # A server that was killed leaves its entry in the JACK library's shared
    # registry, and the registry holds only a few servers: past that every new
    # one fails with "Too many servers already active". While no server runs
    # on the machine, what is there is left over, and goes.
    if ! pgrep -x jackd >/dev/null 2>&1; then
      rm -f /dev/shm/jack-shm-registry /dev/shm/jack_* /dev/shm/jack-* 2>/dev/null || true
    fi
    launch() {
      stdbuf -oL -eL jackd --no-realtime -n "$name" -d dummy -r 48000 -p 256 >"$logfile" 2>&1 &
      echo $! >"$pidfile"
    }
    launch
    end=$((SECONDS + limit))
    unanswered=0
    # Each start that found the name still held, with the first lines it said.
    held=""
    while [ "$SECONDS" -lt "$end" ] && [ "$unanswered" -lt 2 ]; do
      left=$((end - SECONDS))
      status=0
      JACK_DEFAULT_SERVER="$name" timeout -k 1 "$((left < 3 ? left : 3))" jack_lsp >/dev/null 2>"$answerfile" || status=$?
      if [ "$status" -eq 0 ]; then
        rm -f "$answerfile"
        exit 0
      fi
      # 124: the question timed out (137: it had to be killed).
      if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then unanswered=$((unanswered + 1)); fi
      if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then
        # A server of this name that was just killed holds the name until its
        # parent has reaped it, which a busy machine can put off for seconds.
        if grep -q "server already active" "$logfile" && [ "$SECONDS" -lt "$end" ]; then
          held="$held  at $SECONDS s: $(head -c 300 "$logfile" | tr '\n' ' ')
"
          sleep 0.5
          launch
          continue
        fi
        echo "the JACK server \"$name\" ended at its start:" >&2
        cat "$logfile" >&2
        rm -f "$pidfile" "$answerfile"
        exit 1
      fi
      sleep 0.1
    done
    echo "the JACK server \"$name\" did not answer (waited $SECONDS s); the last question (exit $status) got:" >&2
    cat "$answerfile" >&2
    echo "its log:" >&2
    cat "$logfile" >&2
    if [ -n "$held" ]; then
      echo "it was started again while an earlier server held the name:" >&2
      printf '%s' "$held" >&2
    fi
    # What the JACK servers on this machine were doing (a killed one that
    # nobody reaped holds its name).
    echo "the JACK servers now:" >&2
    ps -o pid,ppid,stat,etimes,wchan:24,args -C jackd >&2 || true
    rm -f "$answerfile"
    stop_server
    exit 1
    ;;
  stop)
    stop_server
    ;;
esac
