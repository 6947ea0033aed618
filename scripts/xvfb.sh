#!/usr/bin/env bash
# Starts or stops the virtual display the window tests draw on. Xvfb picks a
# free display number itself (-displayfd), so test runs in several clones on
# one machine do not meet.
#   xvfb.sh start NAME   -> starts it, waits until it serves, prints the display (":N")
#   xvfb.sh stop NAME
# A display that does not come up within QUILL_XVFB_START_LIMIT seconds (10 by
# default) is stopped again and its log shown. It keeps running as clients come
# and go (-noreset); QUILL_XVFB_RESET=1 lets it reset whenever its last client
# leaves, as a display started without that option does.
reset_option="-noreset"
[ "${QUILL_XVFB_RESET:-0}" = 1 ] && reset_option=
set -euo pipefail
cmd="$1"
name="$2"
pidfile="/tmp/quill-xvfb-$name.pid"
numfile="/tmp/quill-xvfb-$name.display"
case "$cmd" in
  start)
    rm -f "$numfile"
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp $reset_option \
      3>"$numfile" >"/tmp/quill-xvfb-$name.log" 2>&1 &
    echo $! >"$pidfile"
    end=$((SECONDS + ${QUILL_XVFB_START_LIMIT:-10}))
    while [ "$SECONDS" -lt "$end" ]; do
      if [ -s "$numfile" ] && grep -q '^[0-9]' "$numfile"; then
        echo ":$(head -n1 "$numfile" | tr -d '[:space:]')"
        exit 0
      fi
      if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then break; fi
      sleep 0.1
    done
    echo "the virtual display did not start within ${QUILL_XVFB_START_LIMIT:-10} s:" >&2
    cat "/tmp/quill-xvfb-$name.log" >&2
    kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile" "$numfile"
    exit 1
    ;;
  stop)
    if [ -f "$pidfile" ]; then
      kill "$(cat "$pidfile")" 2>/dev/null || true
      rm -f "$pidfile" "$numfile"
    fi
    ;;
esac
