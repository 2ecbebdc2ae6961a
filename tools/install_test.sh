#!/usr/bin/env bash
# The installed program as a user of the desktop meets it: installs the build
# into a temporary prefix, starts the installed krvnwin with a fresh home
# (headless, closing once it shows), and checks that the user's program
# folder is made with its INI and plug-ins, that the installed tree is never
# written, that a second start keeps the user's settings, and that the
# desktop entry is valid.
#   tools/install_test.sh BUILD_DIR
set -euo pipefail
BUILD="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
PREFIX="$WORK/prefix"

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
[[ -x "$PREFIX/bin/krvnwin" ]] || fail "no installed krvnwin"
[[ -f "$PREFIX/share/krvnwin/KRVNWIN.Ini" ]] || fail "no installed INI"
desktop-file-validate "$PREFIX/share/applications/krvnwin.desktop" || fail "desktop entry"
[[ -f "$PREFIX/share/icons/hicolor/scalable/apps/krvnwin.svg" ]] || fail "no icon"
[[ -f "$PREFIX/share/mime/packages/krvnwin.xml" ]] || fail "no MIME type"

snapshot() { (cd "$PREFIX" && find . -print0 | LC_ALL=C sort -z | xargs -0 -I{} sh -c 'if [ -f "{}" ]; then sha256sum "{}"; else echo "dir {}"; fi'); }
BEFORE="$(snapshot)"
chmod -R a-w "$PREFIX"

export HOME="$WORK/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export KRVN_INSTANCE_NAME="krvn-install-test-$$"
export KRVNWIN_TEST_CLOSE_AFTER_SHOW=1
USER_DIR="$HOME/.local/share/krvnwin"

start() {
  local out
  out="$(cd "$WORK" && timeout 120 "$PREFIX/bin/krvnwin" 2>"$WORK/stderr")" || { cat "$WORK/stderr" >&2; fail "krvnwin ended with $?"; }
  [[ "$out" == "menu mode 1" ]] || { cat "$WORK/stderr" >&2; fail "krvnwin printed '$out'"; }
}

start
[[ -f "$USER_DIR/KRVNWIN.Ini" ]] || fail "no user INI"
grep -q '^INSTALL_DIR=' "$USER_DIR/KRVNWIN.Ini" || fail "INSTALL_DIR not written to the user INI"
[[ -f "$USER_DIR/Support Files/Messages and Labels/KrvnWin.Msg" ]] || fail "support tree not copied"
# The plug-ins the program loads from its own folder, with their message files.
for f in SketchUp/Import-Export/kvskpimporter.so SketchUp/Import-Export/kvskpexporter.so \
         "SketchUp/Import-Export/Support Files/KvSkpImporter_Messages.txt" \
         "SketchUp/Import-Export/Support Files/KvSkpExporter_Messages.txt" Lumbrix/NX/lumbrixnx.so; do
  [[ -f "$USER_DIR/$f" ]] || fail "no $f in the user's program folder"
done

# A changed setting survives the next start.
sed -i 's/^Logging=1/Logging=2/' "$USER_DIR/KRVNWIN.Ini"
grep -q '^Logging=2' "$USER_DIR/KRVNWIN.Ini" || fail "could not change the INI"
start
grep -q '^Logging=2' "$USER_DIR/KRVNWIN.Ini" || fail "second start lost the changed INI value"

chmod -R u+w "$PREFIX"
[[ "$(snapshot)" == "$BEFORE" ]] || fail "the installed tree changed"
echo "install test passed"
