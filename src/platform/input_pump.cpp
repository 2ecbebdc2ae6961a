#include "platform/input_pump.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <deque>

#include "platform/virtual_keys.h"

namespace krvn::platform {

namespace {

std::deque<PendingInput>& Pending() {
  static std::deque<PendingInput> pending;
  return pending;
}

bool g_pumping = false;

// The input a long operation may see; nothing that would start a command.
class PumpFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        // Accepted, so that it is not offered to the parent widgets again.
        event->accept();
        auto* k = static_cast<QKeyEvent*>(event);
        PendingInput in;
        in.kind = PendingInput::Key;
        in.virtualKey = VirtualKeyOfQtKey(k->key(), (k->modifiers() & Qt::KeypadModifier) != 0);
        in.modifiers = ModifiersOfQt(static_cast<int>(k->modifiers()));
        Pending().push_back(in);
        return true;
      }
      case QEvent::Wheel: {
        event->accept();
        auto* w = static_cast<QWheelEvent*>(event);
        PendingInput in;
        in.kind = PendingInput::Wheel;
        in.delta = w->angleDelta().y();
        in.modifiers = ModifiersOfQt(static_cast<int>(w->modifiers()));
        Pending().push_back(in);
        return true;
      }
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::ContextMenu:
      case QEvent::InputMethod:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::Drop:
        event->accept();
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }
};

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

bool PumpPendingInput() {
  if (g_pumping || !OnGuiThread()) return false;
  g_pumping = true;
  PumpFilter filter;
  QCoreApplication::instance()->installEventFilter(&filter);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::instance()->removeEventFilter(&filter);
  g_pumping = false;
  return true;
}

bool PumpRunning() { return g_pumping; }

bool HasPendingInput() { return !Pending().empty(); }

bool PeekPendingInput(PendingInput& out) {
  if (Pending().empty()) return false;
  out = Pending().front();
  return true;
}

bool TakePendingInput(PendingInput& out) {
  if (Pending().empty()) return false;
  out = Pending().front();
  Pending().pop_front();
  return true;
}

void ClearPendingInput() { Pending().clear(); }

void PostPendingKey(int32_t virtualKey) {
  PendingInput in;
  in.kind = PendingInput::Key;
  in.virtualKey = virtualKey;
  Pending().push_back(in);
}

bool ModalDialogOpen() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activeModalWidget() != nullptr;
}

void WaitMouseUp() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  while (QGuiApplication::mouseButtons() & Qt::LeftButton) {
    PumpPendingInput();
    QThread::msleep(50);
  }
  PumpPendingInput();  // the release and any clicks behind it are dropped there
}

}  // namespace krvn::platform
