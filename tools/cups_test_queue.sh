#!/usr/bin/env bash
# A private CUPS scheduler with one PDF queue for the printing tests:
#   tools/cups_test_queue.sh start DIR [RUN]   start it (or find it running)
#                                        and write DIR/queue.env
#   tools/cups_test_queue.sh stop DIR [RUN]    stop the scheduler this script
#                                        started
#
# DIR keeps what only the scheduler itself reads and writes: its pid file,
# its logs and queue.env, which names the rest for the tests (CUPS_SERVER,
# the queue, the output folder). The scheduler runs its filters as a user of
# its own, which cannot enter a checkout under a private home folder (or
# one mktemp made): the configuration with the queue's PPD, the spool, the
# temporary files, the socket and the folder the queue writes its PDF files
# into live in a run folder of their own under /tmp, open to every user and
# removed by stop. Starting twice reuses a scheduler that answers; a stale
# pid file or run folder from an earlier run is cleared first. The queue's
# output setting goes to /etc/cups/cups-pdf-<queue>.conf, where the PDF
# backend reads it (removed again by stop), which needs root (as CI runs).
# RUN, a token the build folder chose when it was configured, goes into
# every name outside DIR: two runs on one machine never share a queue, its
# settings file or its run folder, even from one folder path.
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
RUN_DIR="/tmp/krvn-cups-$HASH"
# One queue name per folder: the PDF backend's settings file is named after
# the queue, and builds side by side must not send pages to each other.
QUEUE="krvn-test-pdf-$HASH"
SOCK="$RUN_DIR/cups.sock"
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
  rm -f "$PDF_CONF"
  # A link put in the folder's place is removed, never followed.
  rm -rf "$RUN_DIR"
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
  mkdir -p "$DIR/log"
  # Without -p: a folder someone made in its place since stop is refused.
  mkdir -m 0755 "$RUN_DIR"
  mkdir -p "$RUN_DIR/etc/ppd" "$RUN_DIR/spool/tmp" "$RUN_DIR/cache" "$RUN_DIR/state/certs" "$RUN_DIR/pdf" \
           "$RUN_DIR/pdf-spool"
  chmod 0755 "$RUN_DIR/pdf"
  chmod 1777 "$RUN_DIR/pdf-spool" "$RUN_DIR/spool/tmp"
  cat > "$RUN_DIR/etc/cupsd.conf" <<EOF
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
  cat > "$RUN_DIR/etc/cups-files.conf" <<EOF
ServerRoot $RUN_DIR/etc
RequestRoot $RUN_DIR/spool
TempDir $RUN_DIR/spool/tmp
CacheDir $RUN_DIR/cache
StateDir $RUN_DIR/state
ErrorLog $DIR/log/error_log
AccessLog $DIR/log/access_log
PageLog $DIR/log/page_log
SystemGroup root
EOF
  # -f: in the foreground of a background shell, so that the pid is ours.
  nohup cupsd -f -c "$RUN_DIR/etc/cupsd.conf" -s "$RUN_DIR/etc/cups-files.conf" \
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
Out $RUN_DIR/pdf
AnonDirName $RUN_DIR/pdf
Spool $RUN_DIR/pdf-spool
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
KRVN_TEST_QUEUE_OUTPUT=$RUN_DIR/pdf
EOF
echo "cups_test_queue: $QUEUE on $SOCK writes into $RUN_DIR/pdf"
