#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz/) and runs each for a given time:
#   tools/fuzz.sh [--fixed-seed] [--built] [seconds per harness, default 60] [harness name ...]
# Each harness starts from the seeds it writes itself and the inputs kept in
# tests/fixtures/repro; new inputs it finds go to build-fuzz/corpus/<name>.
# A finding stops that harness, leaves its input in build-fuzz/findings/ and
# makes the script fail after the others ran. Needs clang-14 and
# libclang-rt-14-dev (libFuzzer's runtime). KRVN_JOBS (default: the cores
# there are) sets the compile jobs and how many harnesses run at a time.
#
# With --fixed-seed (or KRVN_FUZZ_FIXED_SEED=1, as CI runs it) every harness
# runs with a random seed of its own that never changes (the checksum of its
# name) from its seeds and the repro inputs alone, not the corpus of earlier
# runs: a shorter run makes the same inputs as the start of a longer one, so
# CI's 20 seconds replay the first part of a run made here without a finding
# (up to the clock readings that the program's own seeds carry, such as the
# time a drawing was saved).
#
# With --built the harnesses of a tree built already are run
# (KRVN_FUZZ_BUILD_DIR), as the sanitizer build of tools/krvn.sh sanitize
# has them: there only the harnesses' own code has the fuzzer's coverage, so
# a run replays the seeds and the repro inputs and then mutates them
# blindly.
set -euo pipefail

FIXED="${KRVN_FUZZ_FIXED_SEED:-0}"
BUILT=0
while [[ "${1:-}" == --* ]]; do
  case "$1" in
    --fixed-seed) FIXED=1 ;;
    --built) BUILT=1 ;;
    *)
      echo "tools/fuzz.sh: unknown option $1" >&2
      exit 2
      ;;
  esac
  shift
done

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KRVN_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-60}"
shift || true
JOBS="${KRVN_JOBS:-$(nproc)}"
if ! [[ "$JOBS" =~ ^[1-9][0-9]*$ ]]; then
  echo "KRVN_JOBS must be a positive number, not '$JOBS'" >&2
  exit 2
fi

# The build runs a tool of its own (the message builder) under the
# sanitizers; its leaks at exit are not the harnesses' business.
# The sanitizers come as a shared runtime (the library is linked with
# --no-undefined), loaded after Qt: the link order check would refuse that.
if [[ "$BUILT" == 0 ]]; then
  export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0"
  CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DKRVN_FUZZ=ON -DKRVN_BUILD_TESTS=OFF -DKRVN_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD" -j "$JOBS"
fi

export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp"
export QT_QPA_PLATFORM=offscreen

if (($# > 0)); then
  HARNESSES=("$@")
else
  HARNESSES=()
  for f in "$ROOT"/fuzz/*_fuzzer.cpp; do HARNESSES+=("$(basename "$f" .cpp)"); done
fi

# One harness; its status goes to its own file, so that harnesses may run
# side by side.
run_one() {
  local name="$1"
  local corpus="$BUILD/corpus/$name"
  local seeds="$BUILD/seeds/$name"
  local findings="$BUILD/findings/$name"
  local options=()
  if [[ "$FIXED" == 1 ]]; then
    corpus="$BUILD/fixed-corpus/$name"
    rm -rf "$corpus"
    local seed
    seed="$(printf '%s' "$name" | cksum | cut -d' ' -f1)"
    options+=(-seed="$seed")
  fi
  mkdir -p "$corpus" "$findings"
  rm -rf "$seeds"
  # The repro inputs whose names start with the harness's reader.
  local repro=()
  case "$name" in
    drawing_open_fuzzer) repro=("$ROOT"/tests/fixtures/repro/drawing-*) ;;
    display_replay_fuzzer) repro=("$ROOT"/tests/fixtures/repro/display-*) ;;
    settings_trailer_fuzzer) repro=("$ROOT"/tests/fixtures/repro/trailer-*) ;;
    support_files_fuzzer) repro=("$ROOT"/tests/fixtures/repro/supportfiles-*) ;;
    pen_table_fuzzer) repro=("$ROOT"/tests/fixtures/repro/plotfiles-* "$ROOT"/tests/fixtures/repro/pentable-*) ;;
    settings_list_fuzzer) repro=("$ROOT"/tests/fixtures/repro/dimlist-*) ;;
    lumbrix_ini_fuzzer) repro=("$ROOT"/tests/fixtures/repro/sunshade-*) ;;
    material_file_fuzzer) repro=("$ROOT"/tests/fixtures/repro/scene-material-*) ;;
    dxf_reader_fuzzer | dxf_import_fuzzer) repro=("$ROOT"/tests/fixtures/repro/dxf-*) ;;
  esac
  ((${#repro[@]})) && cp "${repro[@]}" "$corpus"/
  if KRVN_FUZZ_SEEDS="$seeds" "$BUILD/fuzz/$name" -max_total_time="$SECONDS_EACH" -timeout=25 -rss_limit_mb=4096 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" "${options[@]}" "$corpus" "$seeds" \
      >"$BUILD/$name.log" 2>&1; then
    echo 0 >"$BUILD/$name.status"
  else
    echo 1 >"$BUILD/$name.status"
  fi
}

running=0
for name in "${HARNESSES[@]}"; do
  if ((running >= JOBS)); then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$BUILD/$name.status"
  run_one "$name" &
  running=$((running + 1))
done
wait || true

failed=()
for name in "${HARNESSES[@]}"; do
  echo "== $name: ${SECONDS_EACH} s"
  if [[ "$(cat "$BUILD/$name.status" 2>/dev/null)" == 0 ]]; then
    grep -E "stat::number_of_executed_units|Done" "$BUILD/$name.log" | tail -n 2 || true
  else
    tail -n 60 "$BUILD/$name.log"
    failed+=("$name")
  fi
done

if ((${#failed[@]})); then
  echo "Findings in: ${failed[*]} (inputs in $BUILD/findings/)" >&2
  exit 1
fi
echo "No findings."
