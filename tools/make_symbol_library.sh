#!/usr/bin/env bash
# Writes the shipped symbol library, "support/Support Files/Symbols/", with
# the program's own symbol-file writer: the layers_symbols test program draws
# each symbol (tests/layers_symbols/symbol_library_test.cpp holds the
# drawings) and saves it there. Run from the project root after a build:
#   tools/make_symbol_library.sh [build folder, default build]
set -eu
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TESTS="$ROOT/$BUILD/bin/layers_symbols_tests"
[ -x "$TESTS" ] || { echo "no $TESTS: build the layers_symbols_tests target first" >&2; exit 1; }
OUT="$ROOT/support/Support Files/Symbols"
mkdir -p "$OUT"
KRVN_SYMBOL_LIBRARY="$OUT" QT_QPA_PLATFORM=offscreen \
  "$TESTS" --gtest_filter='SymbolLibraryTest.WritesTheLibraryWhenAsked' --gtest_also_run_disabled_tests
find "$OUT" -name '*.ksf' | sort
