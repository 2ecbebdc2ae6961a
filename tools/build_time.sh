#!/usr/bin/env bash
# How long a fresh clone takes to build and test, measured the way CI meets
# it: a clone of the checkout's committed HEAD, an empty build folder, the
# compiler cache off, the work held to the first N cores (taskset; nproc, and
# with it every -j, follows the mask).
#   tools/build_time.sh [-c CORES] [-f FIRST] [-m test|ci|sanitize] [-k] [CHECKOUT]
#     -c CORES  cores to use (default 2)
#     -f FIRST  the first of them (default 0), so that two runs can share a machine
#     -m test   `bash tools/krvn.sh test`: the build, then the suite (default)
#     -m ci     `.ci/run` whole (suite, package, sanitizer build and suite)
#     -m sanitize  `bash tools/krvn.sh sanitize`, the last step of .ci/run
#     -k        keep the clone and its build folders (printed at the end)
#     CHECKOUT  a git checkout (default: the one this script is in)
# Prints wall and CPU (user + system) minutes of each step and of the whole;
# the steps' output goes to log files beside the clone.
set -euo pipefail

CORES=2
FIRST=0
MODE=test
KEEP=0
while getopts "c:f:m:k" opt; do
  case "$opt" in
    c) CORES="$OPTARG" ;;
    f) FIRST="$OPTARG" ;;
    m) MODE="$OPTARG" ;;
    k) KEEP=1 ;;
    *) sed -n '2,17p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
CHECKOUT="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && git rev-parse --show-toplevel)"
[[ "$MODE" == test || "$MODE" == ci || "$MODE" == sanitize ]] || { echo "mode is test, ci or sanitize" >&2; exit 2; }
((CORES >= 1 && FIRST >= 0 && FIRST + CORES <= $(nproc --all))) || { echo "cores: $(nproc --all) in all" >&2; exit 2; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/krvn-build-time.XXXXXX")"
cleanup() { if ((KEEP == 0)); then rm -rf "$WORK"; fi; }
trap cleanup EXIT
git clone --quiet --no-hardlinks "$CHECKOUT" "$WORK/src"
echo "checkout $(git -C "$WORK/src" log -1 --format='%h %cd' --date=iso) on $CORES cores from core $FIRST, compiler cache off"

export CCACHE_DISABLE=1
CPUS="$FIRST-$((FIRST + CORES - 1))"
TOTAL_WALL=0
TOTAL_CPU=0
# step NAME COMMAND...: runs the command in the clone, on the cores, timed.
step() {
  local name="$1"; shift
  local log="$WORK/$name.log" times="$WORK/$name.time"
  # Each line of output is stamped with the seconds since the step began;
  # pipefail makes a failing command fail the pipeline.
  local start=$SECONDS
  if ! (cd "$WORK/src" && /usr/bin/time -o "$times" -f "%e %U %S" taskset -c "$CPUS" "$@") 2>&1 |
       while IFS= read -r line; do printf '%5d %s\n' "$((SECONDS - start))" "$line"; done > "$log"; then
    echo "$name failed, see $log (kept)" >&2
    KEEP=1
    exit 1
  fi
  read -r wall user sys < "$times"
  awk -v n="$name" -v w="$wall" -v u="$user" -v s="$sys" \
    'BEGIN { printf "%-10s wall %6.1f min   cpu %6.1f min (user %.1f, system %.1f)\n", n, w/60, (u+s)/60, u/60, s/60 }'
  TOTAL_WALL=$(awk -v a="$TOTAL_WALL" -v b="$wall" 'BEGIN { print a + b }')
  TOTAL_CPU=$(awk -v a="$TOTAL_CPU" -v b="$user" -v c="$sys" 'BEGIN { print a + b + c }')
}

if [[ "$MODE" == test ]]; then
  # The test command builds, then runs the suite; run as two calls so that
  # each half has its own figures (the second call's build has nothing to do).
  step build bash tools/krvn.sh build
  step suite bash tools/krvn.sh test
elif [[ "$MODE" == sanitize ]]; then
  step sanitize bash tools/krvn.sh sanitize
else
  step ci bash .ci/run
  # Where the time went inside .ci/run: when each suite started and ended.
  grep -E "^ *[0-9]+ (Test project|[0-9]+% tests passed|Total Test time|package installed)" "$WORK/ci.log" |
    sed 's/^/  at second /' || true
fi
awk -v w="$TOTAL_WALL" -v c="$TOTAL_CPU" 'BEGIN { printf "%-10s wall %6.1f min   cpu %6.1f min\n", "whole", w/60, c/60 }'
if ((KEEP == 1)); then echo "kept: $WORK"; fi
