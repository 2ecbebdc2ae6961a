#!/usr/bin/env bash
# A private CUPS scheduler with one PDF queue for the printing tests:
#   tools/cups_test_queue.sh start DIR [RUN]   start it (or find it running)
#                                        and write DIR/queue.env
#   tools/cups_test_queue.sh stop DIR [RUN]    stop the scheduler this script
#                                        started
#
# Everything lives under DIR: the configuration, the spool, the logs, the
# socket the scheduler listens on and the folder the queue writes its PDF
# files into. queue.env names them for the tests (CUPS_SERVER, the queue, the
# output folder). Starting twice reuses a scheduler that answers; a stale pid
# file or socket from an earlier run is cleared first. Only the queue's
# output setting goes outside DIR: the PDF backend reads it from
# /etc/cups/cups-pdf-<queue>.conf (removed again by stop), which needs root
# (as CI runs). RUN, a token the build folder chose when it was configured,
# goes into every name outside DIR: two runs on one machine never share a
# queue, its settings file or its socket, even from one folder path.
set -euo pipefail

MODE="${1:-}"
DIR="${2:-}"
RUN="${3:-}"
if [[ -z "$MODE" || -z "$DIR" ]]; then
  echo "usage: tools/cups_test_queue.sh start|stop DIR [RUN]" >&2
  exit 2
fi
mkdir -p "$DIR"
DIR="$(cd "$DIR" && pwd)"
# A socket path must stay short; the build folder may not.
HASH="$(printf '%s%s' "$DIR" "$RUN" | md5sum | cut -c1-10)"
SOCK_DIR="/tmp/krvn-cups-$HASH"
# One queue name per folder: the PDF backend's settings file is named after
# the queue, and builds side by side must not send pages to each other.
QUEUE="krvn-test-pdf-$HASH"
SOCK="$SOCK_DIR/cups.sock"
PIDFILE="$DIR/cupsd.pid"
PDF_CONF="/etc/cups/cups-pdf-$QUEUE.conf"

running() {
  [[ -f "$PIDFILE" ]] && kill -0 "$(cat "$PIDFILE")" 2>/dev/null &&
    CUPS_SERVER="$SOCK" lpstat -r 2>/dev/null | grep -q "is running"
}

stop() {
  if [[ -f "$PIDFILE" ]]; then
    local pid
    pid="$(cat "$PIDFILE")"
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$PIDFILE"
  fi
  rm -f "$SOCK" "$PDF_CONF"
  rmdir "$SOCK_DIR" 2>/dev/null || true
}

case "$MODE" in
  stop)
    stop
    exit 0
    ;;
  start) ;;
  *)
    echo "usage: tools/cups_test_queue.sh start|stop DIR [RUN]" >&2
    exit 2
    ;;
esac

for tool in cupsd lpadmin lpstat; do
  if ! command -v "$tool" >/dev/null && [[ ! -x "/usr/sbin/$tool" ]]; then
    echo "cups_test_queue: $tool is missing (install cups and printer-driver-cups-pdf)" >&2
    exit 1
  fi
done
PATH="$PATH:/usr/sbin"

if ! running; then
  stop
  rm -rf "$DIR/etc" "$DIR/spool" "$DIR/cache" "$DIR/state"
  mkdir -p "$DIR/etc/ppd" "$DIR/spool/tmp" "$DIR/cache" "$DIR/state/certs" "$DIR/log" "$DIR/pdf" \
           "$DIR/pdf-spool" "$SOCK_DIR"
  chmod 0755 "$DIR" "$DIR/pdf" "$SOCK_DIR"
  chmod 1777 "$DIR/pdf-spool" "$DIR/spool/tmp"
  cat > "$DIR/etc/cupsd.conf" <<EOF
Listen $SOCK
LogLevel warn
MaxLogSize 0
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
  cat > "$DIR/etc/cups-files.conf" <<EOF
ServerRoot $DIR/etc
RequestRoot $DIR/spool
TempDir $DIR/spool/tmp
CacheDir $DIR/cache
StateDir $DIR/state
ErrorLog $DIR/log/error_log
AccessLog $DIR/log/access_log
PageLog $DIR/log/page_log
SystemGroup root
EOF
  # -f: in the foreground of a background shell, so that the pid is ours.
  nohup cupsd -f -c "$DIR/etc/cupsd.conf" -s "$DIR/etc/cups-files.conf" \
    >"$DIR/log/cupsd.out" 2>&1 &
  echo $! > "$PIDFILE"
  for _ in $(seq 100); do
    CUPS_SERVER="$SOCK" lpstat -r 2>/dev/null | grep -q "is running" && break
    sleep 0.1
  done
  if ! CUPS_SERVER="$SOCK" lpstat -r 2>/dev/null | grep -q "is running"; then
    echo "cups_test_queue: the scheduler did not start; see $DIR/log" >&2
    cat "$DIR/log/cupsd.out" "$DIR/log/error_log" 2>/dev/null >&2 || true
    stop
    exit 1
  fi
fi

# The queue's output folder, written each time so that a moved build folder
# still finds its files.
cat > "$PDF_CONF" <<EOF
Out $DIR/pdf
AnonDirName $DIR/pdf
Spool $DIR/pdf-spool
Log $DIR/log
Grp root
Label 0
TitlePref 1
UserUMask 0022
AnonUMask 0022
EOF
if ! CUPS_SERVER="$SOCK" lpstat -v "$QUEUE" >/dev/null 2>&1; then
  PPD="$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -1)"
  CUPS_SERVER="$SOCK" lpadmin -p "$QUEUE" -v "cups-pdf:/$QUEUE" -P "$PPD" -E
fi
CUPS_SERVER="$SOCK" cupsenable "$QUEUE" 2>/dev/null || true
CUPS_SERVER="$SOCK" cupsaccept "$QUEUE" 2>/dev/null || true

cat > "$DIR/queue.env" <<EOF
CUPS_SERVER=$SOCK
KRVN_TEST_QUEUE=$QUEUE
KRVN_TEST_QUEUE_OUTPUT=$DIR/pdf
EOF
echo "cups_test_queue: $QUEUE on $SOCK writes into $DIR/pdf"
