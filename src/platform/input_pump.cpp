#include "platform/input_pump.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <deque>
#include <memory>

#include "platform/virtual_keys.h"

namespace krvn::platform {

namespace {

// A key press or wheel turn the user made keeps its event and the object it
// was meant for, so that it can still reach that object when no poll reads
// it.
struct Held {
  PendingInput in;
  std::unique_ptr<QEvent> event;
  QPointer<QObject> receiver;
};

std::deque<Held>& Pending() {
  static std::deque<Held> pending;
  return pending;
}

bool g_pumping = false;
bool g_giveBackArmed = false;

// The widget a key press goes to: the one it was sent to, or, for a press
// sent to a window, the widget with the keyboard focus there.
QObject* KeyReceiver(QObject* watched) {
  if (watched->isWidgetType()) return watched;
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  return watched;
}

// A modifier pressed alone is not given back: its release went with the
// pump, and the press alone would leave the modifier held.
bool ModifierAlone(int qtKey) {
  return qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt || qtKey == Qt::Key_Meta ||
         qtKey == Qt::Key_AltGr;
}

// A press meant for a window under a modal dialog the operation left open
// waits: posted now, it would reach that window past the dialog.
bool BlockedByModal(const QObject* receiver) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !receiver || !receiver->isWidgetType()) return false;
  const auto* w = static_cast<const QWidget*>(receiver);
  return w != modal && !modal->isAncestorOf(w);
}

// Key presses held past the operation that pumped them are the user's
// typing ahead: they are posted again to the widgets they were meant for,
// behind the events waiting now, and go the way any key goes (shortcuts
// included, since a posted press is offered to them first). Wheel turns go
// back the same way and scroll or zoom what they were turned over; kept,
// the next operation's first poll would take one for the user breaking it
// off. False when a key must wait for a dialog to close: it and those after
// it stay, in order. A wheel turn over a window the dialog blocks is
// dropped, as the window takes no turns while it is blocked.
bool GiveBackHeldInput() {
  std::deque<Held>& held = Pending();
  for (auto it = held.begin(); it != held.end();) {
    if (!it->event) {
      ++it;
      continue;
    }
    const bool wheel = it->in.kind == PendingInput::Wheel;
    const bool blocked = it->receiver && BlockedByModal(it->receiver);
    if (blocked && !wheel) return false;
    const bool posted =
        wheel || !ModifierAlone(static_cast<const QKeyEvent*>(it->event.get())->key());
    if (it->receiver && !blocked && posted) QCoreApplication::postEvent(it->receiver, it->event.release());
    it = held.erase(it);
  }
  return true;
}

bool HoldsUserInput() {
  for (const Held& h : Pending())
    if (h.event) return true;
  return false;
}

// The give-back runs once control is back in an event loop that is not a
// pump: a long operation keeps its input for its polls while it pumps, and
// the pump that ends re-arms it. Keys waiting for a dialog are looked at
// again a little later.
constexpr int kModalRetryMs = 50;
void ArmGiveBack(int delayMs = 0) {
  if (g_giveBackArmed || !HoldsUserInput()) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  g_giveBackArmed = true;
  QTimer::singleShot(delayMs, app, [] {
    g_giveBackArmed = false;
    if (!g_pumping && !GiveBackHeldInput()) ArmGiveBack(kModalRetryMs);
  });
}

// The input a long operation may see; nothing that would start a command.
class PumpFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        // Accepted, so that it is not offered to the parent widgets again.
        event->accept();
        auto* k = static_cast<QKeyEvent*>(event);
        Held h;
        h.in.kind = PendingInput::Key;
        h.in.virtualKey = VirtualKeyOfQtKey(k->key(), (k->modifiers() & Qt::KeypadModifier) != 0);
        h.in.modifiers = ModifiersOfQt(static_cast<int>(k->modifiers()));
        h.event.reset(k->clone());
        h.receiver = KeyReceiver(watched);
        Pending().push_back(std::move(h));
        return true;
      }
      case QEvent::Wheel: {
        event->accept();
        auto* w = static_cast<QWheelEvent*>(event);
        Held h;
        h.in.kind = PendingInput::Wheel;
        h.in.delta = w->angleDelta().y();
        h.in.modifiers = ModifiersOfQt(static_cast<int>(w->modifiers()));
        h.event.reset(w->clone());
        h.receiver = watched;
        Pending().push_back(std::move(h));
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
  ArmGiveBack();
  return true;
}

bool PumpRunning() { return g_pumping; }

bool HasPendingInput() { return !Pending().empty(); }

bool PeekPendingInput(PendingInput& out) {
  if (Pending().empty()) return false;
  out = Pending().front().in;
  return true;
}

bool TakePendingInput(PendingInput& out) {
  if (Pending().empty()) return false;
  out = Pending().front().in;
  Pending().pop_front();
  return true;
}

void ClearPendingInput() { Pending().clear(); }

void PostPendingKey(int32_t virtualKey) {
  Held h;
  h.in.kind = PendingInput::Key;
  h.in.virtualKey = virtualKey;
  Pending().push_back(std::move(h));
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
