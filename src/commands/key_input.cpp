#include "commands/key_input.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <memory>

#include "commands/command_state.h"
#include "commands/pick_state.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "platform/cp1252.h"
#include "platform/qt_text.h"
#include "platform/virtual_keys.h"

namespace krvn {

using namespace platform;

namespace {

class AppKeyFilter;

struct KeyInputState {
  int32_t progress = 0;
  KeyInputTarget* target = nullptr;
  InputFieldHost* host = nullptr;
  ShadeHandoff* shade = nullptr;
  bool textEntry = false;
  bool shiftHeld = false;
  bool ctrlHeld = false;
  int mode = 0;
};
KeyInputState g_keys;
std::unique_ptr<AppKeyFilter> g_filter;

void ResetKeyInput() {
  RemoveAppMessageHook();
  g_keys = KeyInputState();
}
KRVN_GLOBAL_RESET(&ResetKeyInput);

// Function key 20, which every command labels to leave its current step.
constexpr int32_t kExitKeyCode = 349;

// Escape leaves the current step as the right button does: the exit key.
// With no command and no preview running there is no step to leave, and
// Escape types its character as before.
int32_t EscapeCode() {
  const bool idle = MState().cmd_active == 0 && !preview_running();
  return idle ? 0 : kExitKeyCode;
}

bool IsLetter(int32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The codes of the drawing-mode key table; 0 for none, -1 handled without a
// code.
int32_t DrawingKeyDown(int32_t vk, int32_t mods, KeyInputTarget* target) {
  const bool ctrl = mods & kModCtrl, shift = mods & kModShift;
  if (vk == kVkTab || vk == kVkPrior || vk == kVkNext || (vk >= kVkF1 && vk < kVkF10))
    return key_to_code(vk, mods);
  switch (vk) {
    case kVkSpace: return ctrl ? 7105 : 0;
    case kVkEnd: return 335;
    case kVkHome: return 327;
    case kVkLeft: return ctrl ? 6504 : shift ? 358 : 331;
    case kVkUp: return shift ? 356 : 328;
    case kVkRight: return ctrl ? 6505 : shift ? 359 : 333;
    case kVkDown: return shift ? 357 : 336;
    case kVkInsert: return 338;
    case kVkDelete: return 339;
    case kVkEscape: return (ctrl || shift) ? 0 : EscapeCode();
    case 'C':
      if (ctrl && shift) {
        if (target) target->clearSavedPrinterSettings();
        return -1;
      }
      return 0;
    case kVkF11:
      if (ctrl) {
        DispatchKey(393);
        return -1;
      }
      return 389;
    case kVkF12: return ctrl ? 6053 : 390;
    case kVkOemMinus: return ctrl ? 31 : 0;
    default: return 0;
  }
}

// Keys with Alt; 0 for none, -1 handled without a code.
int32_t AltKeyDown(int32_t vk, int32_t mods, KeyInputTarget* target) {
  if (vk == kVkMenu) return -1;  // the menu bar is not activated
  if (vk == '0') return 385;
  if (vk >= '1' && vk <= '9') return 376 + (vk - '1');
  if (vk == 'N') {
    if (target) target->newDrawingCommand();
    return -1;
  }
  if (vk >= 'A' && vk <= 'Z') return 1000 + vk;
  if (vk == kVkF10) return key_to_code(vk, mods);
  if (vk == kVkOemPlus) return 387;
  if (vk == kVkOemMinus) return 386;
  return 0;
}

class AppKeyFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A modal window (message dialog, About box, ...) has the keyboard, and
    // so has an open popup menu (Escape closes it, the arrows walk it).
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    switch (event->type()) {
      case QEvent::ShortcutOverride: return functionKeyOverride(static_cast<QKeyEvent*>(event));
      case QEvent::KeyPress: return keyPress(static_cast<QKeyEvent*>(event), watched);
      case QEvent::KeyRelease: keyRelease(static_cast<QKeyEvent*>(event)); return false;
      case QEvent::MouseButtonPress: return middleButton(static_cast<QMouseEvent*>(event));
      case QEvent::Wheel: return wheel(static_cast<QWheelEvent*>(event));
      default: return false;
    }
  }

 private:
  bool handle(QEvent* event, int32_t code) {
    if (code == 0) return false;
    event->accept();
    if (code > 0) {
      if (code == 3 && g_keys.target) g_keys.target->clearPendingSelection();
      DispatchKey(code);
    }
    return true;
  }

  // The function keys belong to the key column while a drawing window has
  // the keyboard: a menu item's shortcut on one (Help's F1) must not take the
  // key first. Accepting the override makes Qt deliver the key press, which
  // keyPress turns into the key's code; the menu item keeps its own click.
  static bool functionKeyOverride(QKeyEvent* k) {
    if (!g_keys.target || g_keys.mode == 0) return false;
    const int32_t vk = VirtualKeyOfQtKey(k->key(), (k->modifiers() & Qt::KeypadModifier) != 0);
    const int32_t mods = ModifiersOfQt(static_cast<int>(k->modifiers()));
    if (vk < kVkF1 || vk > kVkF12 || (mods & (kModCtrl | kModAlt))) return false;
    k->accept();
    return true;
  }

  bool keyPress(QKeyEvent* k, QObject* watched) {
    const int32_t vk = VirtualKeyOfQtKey(k->key(), (k->modifiers() & Qt::KeypadModifier) != 0);
    const int32_t mods = ModifiersOfQt(static_cast<int>(k->modifiers()));
    KeyInputTarget* target = g_keys.target;
    if (g_keys.mode == 2) return inputFieldKey(k, vk, mods, watched);

    int32_t code = 0;
    if (vk == kVkF10) {
      code = key_to_code(vk, mods);  // F10 arrives as a system key, with or without Alt
    } else if (mods & kModAlt) {
      code = AltKeyDown(vk, mods, target);
    } else {
      code = DrawingKeyDown(vk, mods, target);
      if (Prefs.SelectAllCharSet && vk == static_cast<unsigned char>(Prefs.SelectAllChar) && (mods & kModCtrl) &&
          !(mods & (kModShift | kModAlt)))
        code = 5000;
      followModifiers(mods);
    }
    if (code != 0) return handle(k, code);
    if (mods & kModAlt) return false;
    return handle(k, charCode(k));
  }

  // A typed character as its code; 0 when the key types none.
  static int32_t charCode(QKeyEvent* k) {
    const std::string text = QStringToCp1252(k->text());
    if (text.size() != 1) return 0;
    int32_t ch = static_cast<unsigned char>(text[0]);
    KeyInputTarget* target = g_keys.target;
    if (target && target->currentMenuNumber() == 2 && g_keys.textEntry) ch = TransformChar(ch);
    if (ch == 13 && !(target && target->cursorMarkerShown())) return -1;
    return ch;
  }

  bool inputFieldKey(QKeyEvent* k, int32_t vk, int32_t mods, QObject* watched) {
    if (vk == kVkTab || vk == kVkPrior || vk == kVkNext || (vk >= kVkF1 && vk <= kVkF10))
      return handle(k, key_to_code(vk, mods));
    InputFieldHost* host = g_keys.host;
    QObject* field = host ? host->inputField() : nullptr;
    if (vk == kVkReturn && (mods & kModCtrl) && field) {
      // Ctrl+Enter reaches the field as a plain Enter.
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QCoreApplication::sendEvent(field, &enter);
      k->accept();
      return true;
    }
    const std::string text = QStringToCp1252(k->text());
    // The character handed on below reaches this filter again on its way to
    // the field; it must go through, even when the field could not take the
    // focus (the main window inactive), or the hand-over would recurse.
    if (text.size() == 1 && field && watched != field && static_cast<QObject*>(QApplication::focusWidget()) != field &&
        !(mods & (kModCtrl | kModAlt))) {
      // A character typed elsewhere goes to the field, which takes the focus.
      int32_t ch = static_cast<unsigned char>(text[0]);
      KeyInputTarget* target = g_keys.target;
      if (target && target->currentMenuNumber() == 2 && g_keys.textEntry) ch = TransformChar(ch) & 0xFF;
      const QString qch = Cp1252ToQString(std::string(1, static_cast<char>(ch)));
      QKeyEvent typed(QEvent::KeyPress, k->key(), Qt::NoModifier, qch);
      if (host) host->takeFocus();
      QCoreApplication::sendEvent(field, &typed);
      k->accept();
      return true;
    }
    return false;
  }

  void followModifiers(int32_t mods) {
    KeyInputTarget* target = g_keys.target;
    if (!target || !target->modifierCursorActive()) return;
    if ((mods & kModShift) && !g_keys.shiftHeld) {
      target->redrawCursor();
      g_keys.shiftHeld = true;
    }
    if ((mods & kModCtrl) && !g_keys.ctrlHeld) {
      target->redrawCursor();
      g_keys.ctrlHeld = true;
    }
  }

  void keyRelease(QKeyEvent* k) {
    KeyInputTarget* target = g_keys.target;
    if (!target || !target->modifierCursorActive()) return;
    if (k->key() == Qt::Key_Shift && g_keys.shiftHeld) {
      target->redrawCursor();
      g_keys.shiftHeld = false;
    }
    if (k->key() == Qt::Key_Control && g_keys.ctrlHeld) {
      target->redrawCursor();
      g_keys.ctrlHeld = false;
    }
  }

  bool middleButton(QMouseEvent* m) {
    KeyInputTarget* target = g_keys.target;
    if (m->button() != Qt::MiddleButton || !target || target->currentMenuNumber() != 2) return false;
    const bool marker = target->cursorMarkerShown();
    target->redrawCursorAndDrag(false);
    if (g_keys.mode == 2 && g_keys.host) {
      // The typed value is submitted as if typed in the drawing, then Enter.
      for (char c : g_keys.host->inputFieldText()) target->deliverKey(static_cast<unsigned char>(c));
    }
    target->deliverKey(13);
    if (marker || g_keys.mode == 1) target->redrawCursorAndDrag(true);
    m->accept();
    return true;
  }

  bool wheel(QWheelEvent* w) {
    InputFieldHost* host = g_keys.host;
    if (!host) return false;
    const bool overKeys = host->cursorOverFunctionKeys() || (g_keys.mode == 2 && host->inputFieldVisible());
    if (!overKeys) return false;
    const int dy = w->angleDelta().y();
    int32_t code = 0;
    if (dy < 0 && host->labelPagingAvailable(true)) code = 337;
    else if (dy > 0 && host->labelPagingAvailable(false)) code = 329;
    return handle(w, code);
  }
};

}  // namespace

int32_t CommandProgressState() { return g_keys.progress; }
void SetCommandProgressState(int32_t state) { g_keys.progress = state; }

void SetKeyInputTarget(KeyInputTarget* target) { g_keys.target = target; }
KeyInputTarget* CurrentKeyInputTarget() { return g_keys.target; }
void SetInputFieldHost(InputFieldHost* host) { g_keys.host = host; }

bool TextEntryFlag() { return g_keys.textEntry; }
void SetTextEntryFlag(bool on) { g_keys.textEntry = on; }

void DispatchKey(int32_t code) {
  KeyInputTarget* target = g_keys.target;
  if (!target || !target->readyForInput()) return;
  target->redrawCursorAndDrag(false);
  g_keys.progress = 1;
  // A command code chosen while a point's value is typed goes to the point
  // prompt under the entry, as it goes to a plain point prompt.
  const auto deliver = [target](int32_t c) {
    if (!pick_typed_entry_takeover(c)) target->deliverKey(c);
  };
  deliver(code);
  // The queue is drained only while the state waits for keys; codes left
  // behind stay queued for the next state that does.
  while (keyqueue_haskeys() && (target->currentMenuNumber() == 2 || target->currentMenuNumber() == 3))
    deliver(keyqueue_get());
  if (target->currentMenuNumber() == -100) return;
  g_keys.progress = 0;
  if (target->cursorMarkerShown()) target->redrawCursorAndDrag(true);
  if (g_keys.shade && g_keys.shade->Exists()) {
    keyqueue_clear();
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [] {
        if (g_keys.shade && g_keys.shade->Exists()) g_keys.shade->ShowAndFree();
      }, Qt::QueuedConnection);
  }
}

void SetShadeHandoff(ShadeHandoff* handoff) { g_keys.shade = handoff; }
ShadeHandoff* CurrentShadeHandoff() { return g_keys.shade; }

int32_t key_to_code(int32_t vk, int32_t mods) {
  const bool ctrl = mods & kModCtrl, shift = mods & kModShift;
  if (vk == kVkPrior) return ctrl ? 388 : 329;
  const bool known = vk == kVkNext || vk == kVkTab || (vk >= kVkF1 && vk <= kVkF10);
  if (!known || ctrl) return 0;
  if (vk == kVkNext) return 337;
  if (vk == kVkTab) return shift ? 271 : 9;
  return vk - kVkF1 + (shift ? 340 : 315);
}

int32_t TransformChar(int32_t ch) {
  // The drawing's capital-letters setting; characters above 128 stay as
  // typed on an English system, which is the only language the program's
  // messages come in.
  if (ch > 128 || !SvCapitalLetters()) return ch;
  const auto upper = [](int32_t c) { return static_cast<int32_t>(static_cast<unsigned char>(AnsiUpper(static_cast<char>(c)))); };
  const auto lower = [](int32_t c) { return static_cast<int32_t>(static_cast<unsigned char>(AnsiLower(static_cast<char>(c)))); };
  if (Prefs.CapsLock) {
    const bool isUpperOrNotLetter = upper(ch) == ch;
    return isUpperOrNotLetter ? lower(ch) : upper(ch);
  }
  return IsLetter(ch) ? (ch & ~0x20) : upper(ch);
}

void SetAppMessageHook(bool drawingMode) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (!g_filter) {
    g_filter = std::make_unique<AppKeyFilter>();
    app->installEventFilter(g_filter.get());
  }
  g_keys.mode = drawingMode ? 1 : 2;
}

void RemoveAppMessageHook() {
  if (g_filter && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(g_filter.get());
  g_filter.reset();
  g_keys.mode = 0;
}

int AppMessageHookMode() { return g_keys.mode; }

}  // namespace krvn
