#!/usr/bin/env bash
# The printing tests' queue started from a checkout its filters cannot
# enter, as under a Debian home folder (mode 0700) or a folder mktemp made:
# a page sent with lp arrives as a PDF file, and stop leaves no run folder
# behind.
#   tools/cups_private_checkout_test.sh WORK [QUEUE_SCRIPT]
# WORK is a folder for the private checkout (the build folder); QUEUE_SCRIPT
# defaults to tools/cups_test_queue.sh beside this script.
set -euo pipefail
WORK="$1"
QUEUE_SCRIPT="${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/cups_test_queue.sh}"
PATH="$PATH:/usr/sbin"

fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$WORK"
PRIVATE="$(mktemp -d "$WORK/cups-private-XXXXXX")"
chmod 0700 "$PRIVATE"
DIR="$PRIVATE/checkout/build/cups-test"
# A token of this run alone: the suite's own queue may run beside it.
RUN="private-$$-$RANDOM"
cleanup() {
  bash "$QUEUE_SCRIPT" stop "$DIR" "$RUN" >/dev/null 2>&1 || true
  rm -rf "$PRIVATE"
}
trap cleanup EXIT

bash "$QUEUE_SCRIPT" start "$DIR" "$RUN" || fail "the queue did not start"
# shellcheck disable=SC1091
source "$DIR/queue.env"
export CUPS_SERVER

# One A4 page with a word on it: a queue whose filters failed still leaves
# a blank page behind.
WORD="KrvnPrivateCheckout"
PAGE="$PRIVATE/page.pdf"
python3 - "$PAGE" "$WORD" <<'EOF'
import sys
text = b"BT /F1 24 Tf 72 720 Td (" + sys.argv[2].encode() + b") Tj ET"
objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(text) + text + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
out = bytearray(b"%PDF-1.4\n")
offsets = []
for n, body in enumerate(objs, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for o in offsets:
    out += b"%010d 00000 n \n" % o
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(sys.argv[1], "wb").write(out)
EOF
lp -d "$KRVN_TEST_QUEUE" "$PAGE" >/dev/null || fail "lp refused the page"

found=""
for _ in $(seq 600); do
  found="$(find "$KRVN_TEST_QUEUE_OUTPUT" -name '*.pdf' -size +0 2>/dev/null | head -1)"
  [[ -n "$found" ]] && break
  sleep 0.1
done
if [[ -z "$found" ]]; then
  cat "$DIR/log/error_log" 2>/dev/null >&2 || true
  fail "no PDF in $KRVN_TEST_QUEUE_OUTPUT"
fi
# The backend writes its file as it goes: the page is whole once the job is.
for _ in $(seq 300); do
  [[ -z "$(lpstat -o "$KRVN_TEST_QUEUE" 2>/dev/null)" ]] && break
  sleep 0.1
done
if ! pdftotext "$found" - 2>/dev/null | grep -q "$WORD"; then
  cat "$DIR/log/error_log" 2>/dev/null >&2 || true
  fail "the page arrived without its text (the queue's filters failed)"
fi

RUN_DIR="$(dirname "$CUPS_SERVER")"
bash "$QUEUE_SCRIPT" stop "$DIR" "$RUN" || fail "the queue did not stop"
[[ ! -e "$RUN_DIR" ]] || fail "stop left $RUN_DIR behind"
[[ ! -e "/etc/cups/cups-pdf-$KRVN_TEST_QUEUE.conf" ]] || fail "stop left the queue's settings file behind"
echo "a page through the queue of a private checkout arrived as $(basename "$found")"
