#!/usr/bin/env bash
# One entry for a fresh Debian 12 machine:
#   tools/krvn.sh run    install what is missing, build, start krvnwin
#   tools/krvn.sh test   install what is missing, build, run every test
#   tools/krvn.sh build  install what is missing, build (what test runs first)
#   tools/krvn.sh sanitize   the same built with clang, AddressSanitizer and
#                        UndefinedBehaviorSanitizer, in build-asan/, then
#                        every fuzz harness replays its seeds and the repro
#                        inputs (KRVN_FUZZ_SECONDS each, default 5)
#   tools/krvn.sh package    build the Debian package, install it with apt,
#                        start the installed krvnwin under Xvfb
#   tools/krvn.sh fuzz [seconds]   build the libFuzzer harnesses with clang
#                        and run each for the seconds given (default 20)
set -euo pipefail

MODE="${1:-}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KRVN_BUILD_DIR:-$ROOT/build}"
# Jobs for the compiler and for the test runs alike; KRVN_JOBS holds a run to
# fewer than the machine's cores.
JOBS="${KRVN_JOBS:-$(nproc)}"
export KRVN_JOBS="$JOBS"
# The tests wait on the display server, the print scheduler and the programs
# they start for a good part of their time (a suite on two cores kept them
# busy 60-75% of it): two tests more than there are cores fill those waits.
TEST_JOBS="${KRVN_TEST_JOBS:-$((JOBS + 2))}"
# Two runs on one machine take turns at dpkg instead of failing on its lock.
APT_WAIT=(-o DPkg::Lock::Timeout=1800)

# A virtual display for the tests, looked for from a number of this run's own:
# two runs started together would otherwise both take the first free one.
xvfb() { xvfb-run -a -n "$((100 + RANDOM % 800))" "$@"; }

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache mold python3
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-image-formats-plugins
  libgl-dev libglu1-mesa-dev zlib1g-dev libpolyclipping-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev libfribidi-dev fonts-dejavu-core
  xvfb xauth
  libhunspell-dev hunspell-en-us
  libgraphicsmagick++1-dev libjpeg62-turbo-dev libtiff-dev
  dpkg-dev file desktop-file-utils xdg-utils shared-mime-info libfile-mimeinfo-perl
  libcups2-dev cups printer-driver-cups-pdf poppler-utils
  libqpdf-dev qpdf libpoppler-qt6-dev
  libdxflib-dev
  libassimp-dev
  libcgal-dev
  python3-ezdxf python3-matplotlib imagemagick assimp-utils admesh xdotool view3dscene
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return
  fi
  echo "Installing: ${missing[*]}"
  local SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get "${APT_WAIT[@]}" update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${APT_WAIT[@]}" install -y --no-install-recommends "${missing[@]}"
}

# The tests' home: a folder of this build's own, made anew for each run. The
# tests write where a user's program would (the file dialog's history and
# Qt's settings, recent documents, the user program folder, the speller's
# words, caches): two runs on one machine must not read each other's, nor a
# run the one before it.
test_home() {
  local home="$BUILD/test-home"
  # A test may have left a folder of it read-only.
  chmod -R u+w "$home" 2>/dev/null || true
  rm -rf "$home"
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/runtime"
  chmod 0700 "$home/runtime"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime"
}

build() {
  local start=$SECONDS
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$BUILD" -j "$JOBS"
  echo "krvn: $BUILD built in $((SECONDS - start)) s"
}

case "$MODE" in
  run)
    install_packages
    build
    shift
    exec "$BUILD/bin/krvnwin" "$@"
    ;;
  build)
    install_packages
    build
    ;;
  test)
    install_packages
    build
    cd "$BUILD"
    test_home
    xvfb ctest --output-on-failure -j "$TEST_JOBS" --timeout 600
    ;;
  sanitize)
    PACKAGES+=(clang-14 libclang-rt-14-dev)
    install_packages
    BUILD="${KRVN_SANITIZE_BUILD_DIR:-$ROOT/build-asan}"
    # clang: the one compiler CI has besides GCC, and the fuzz harnesses'
    # own. A tree configured with another compiler is configured anew.
    if [[ -f "$BUILD/CMakeCache.txt" ]] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-14$" "$BUILD/CMakeCache.txt"; then
      rm -rf "$BUILD/CMakeCache.txt" "$BUILD/CMakeFiles"
    fi
    export CC=clang-14 CXX=clang++-14
    # The build runs the test programs too (to list their tests), so the
    # options hold for it as well. Only outside libraries' leaks are
    # suppressed; undefined behaviour already stops the program.
    export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp"
    export UBSAN_OPTIONS="print_stacktrace=1"
    # The benchmarks are built and checked by the test command; here they
    # would only lengthen the instrumented build.
    build -DKRVN_SANITIZE=ON -DKRVN_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
    # Mesa's GL drivers stay loaded until each program ends: unloaded with
    # the last context, what they hold would be reported as leaks of an
    # unknown module (tools/keep_gl_drivers.c). Preloaded ahead of the
    # sanitizer runtime, hence the link order check off.
    cc -shared -fPIC -O1 -o "$BUILD/keep_gl_drivers.so" "$ROOT/tools/keep_gl_drivers.c" -ldl
    export LD_PRELOAD="$BUILD/keep_gl_drivers.so"
    export ASAN_OPTIONS="verify_asan_link_order=0"
    cd "$BUILD"
    test_home
    xvfb ctest --output-on-failure -j "$TEST_JOBS" --timeout 600
    # A harness that no longer builds has failed the build above; an input
    # that crashes a reader again fails here.
    KRVN_FUZZ_BUILD_DIR="$BUILD" bash "$ROOT/tools/fuzz.sh" --fixed-seed --built "${KRVN_FUZZ_SECONDS:-5}"
    ;;
  package)
    install_packages
    build
    rm -f "$BUILD"/krvnwin_*.deb
    (cd "$BUILD" && cpack -G DEB)
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
    # The installed package is the machine's one: two runs take turns from
    # the install to the end of the start, or one would start the other's
    # program, or one half unpacked.
    LOCKS=/run/lock
    [[ -d "$LOCKS" && -w "$LOCKS" ]] || LOCKS=/tmp
    exec {package_lock}>"$LOCKS/krvnwin-package.lock"
    flock -w 3600 "$package_lock"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${APT_WAIT[@]}" install -y "$(ls "$BUILD"/krvnwin_*.deb)"
    # The installed program from PATH, with a home of its own, shown and closed.
    home="$(mktemp -d)"
    out="$(cd "$home" && HOME="$home" KRVN_INSTANCE_NAME="krvn-package-$$" KRVNWIN_TEST_CLOSE_AFTER_SHOW=1 \
           xvfb krvnwin)"
    rm -rf "$home"
    if [[ "$out" != "menu mode 1" ]]; then
      echo "the installed krvnwin did not start: '$out'" >&2
      exit 1
    fi
    echo "package installed, krvnwin starts: $(command -v krvnwin)"
    ;;
  fuzz)
    PACKAGES+=(clang-14 libclang-rt-14-dev)
    install_packages
    exec bash "$ROOT/tools/fuzz.sh" "${2:-20}"
    ;;
  *)
    echo "usage: tools/krvn.sh run|build|test|sanitize|package|fuzz [seconds]" >&2
    exit 2
    ;;
esac
