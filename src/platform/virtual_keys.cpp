#include "platform/virtual_keys.h"

#include <QtCore/qnamespace.h>
#include <QtGui/QGuiApplication>

namespace krvn::platform {

int32_t VirtualKeyOfQtKey(int qtKey, bool keypadKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kVkF1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return kVkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kVkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kVkReturn;
    case Qt::Key_Shift: return kVkShift;
    case Qt::Key_Control: return kVkControl;
    case Qt::Key_Alt: return kVkMenu;
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_Space: return kVkSpace;
    case Qt::Key_PageUp: return kVkPrior;
    case Qt::Key_PageDown: return kVkNext;
    case Qt::Key_End: return kVkEnd;
    case Qt::Key_Home: return kVkHome;
    case Qt::Key_Left: return kVkLeft;
    case Qt::Key_Up: return kVkUp;
    case Qt::Key_Right: return kVkRight;
    case Qt::Key_Down: return kVkDown;
    case Qt::Key_Insert: return kVkInsert;
    case Qt::Key_Delete: return kVkDelete;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return keypadKey ? 109 : kVkOemMinus;
    case Qt::Key_Equal: return kVkOemPlus;
    case Qt::Key_Plus: return keypadKey ? 107 : kVkOemPlus;
    default: return 0;
  }
}

int32_t ModifiersOfQt(int qtModifiers) {
  int32_t m = 0;
  if (qtModifiers & Qt::ShiftModifier) m |= kModShift;
  if (qtModifiers & Qt::ControlModifier) m |= kModCtrl;
  if (qtModifiers & Qt::AltModifier) m |= kModAlt;
  return m;
}

int32_t KeyboardModifiersNow() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
  return ModifiersOfQt(static_cast<int>(QGuiApplication::queryKeyboardModifiers()));
}

}  // namespace krvn::platform
