#include "macro/api/message_boxes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "database/export_form.h"
#include "platform/qt_text.h"
#include "commands/key_input.h"
#include "controls/message_dialogs.h"

namespace krvn {

namespace {

// Turns the application's key hook off for the life of the guard and puts
// back the one that was installed.
class SuspendedMessageHook {
 public:
  SuspendedMessageHook() : mode_(AppMessageHookMode()) {
    if (mode_ != 0) RemoveAppMessageHook();
  }
  ~SuspendedMessageHook() {
    if (mode_ == 1) SetAppMessageHook(true);
    else if (mode_ == 2) SetAppMessageHook(false);
  }
  SuspendedMessageHook(const SuspendedMessageHook&) = delete;
  SuspendedMessageHook& operator=(const SuspendedMessageHook&) = delete;

 private:
  int mode_;
};

// The buttons of the bits of a button set, lowest bit first ("All" has no
// standard button of its own: SaveAll stands for it).
constexpr QMessageBox::StandardButton kButtonBits[] = {
    QMessageBox::Yes,    QMessageBox::No,      QMessageBox::Ok,      QMessageBox::Cancel,
    QMessageBox::Abort,  QMessageBox::Retry,   QMessageBox::Ignore,  QMessageBox::SaveAll,
    QMessageBox::NoToAll, QMessageBox::YesToAll, QMessageBox::Help,
};

QMessageBox::Icon IconOfType(int32_t type) {
  switch (type) {
    case 0: return QMessageBox::Warning;
    case 1: return QMessageBox::Critical;
    case 2: return QMessageBox::Information;
    case 3: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

int32_t ResultOfButton(int clicked) {
  switch (clicked) {
    case QMessageBox::Ok: return 1;
    case QMessageBox::Cancel: return 2;
    case QMessageBox::Abort: return 3;
    case QMessageBox::Retry: return 4;
    case QMessageBox::Ignore: return 5;
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    case QMessageBox::SaveAll: return 8;  // the "All" button
    case QMessageBox::YesToAll: return 10;
    case QMessageBox::NoToAll: return 9;
    default: return 2;  // closed without a button: as Cancel
  }
}

int32_t RunBox(QMessageBox& box) {
  SuspendedMessageHook hook;
  return ResultOfButton(box.exec());
}

std::vector<QPointer<QWidget>>& OutputWindows() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}

}  // namespace

int32_t msgdlgpos(const std::string& text, int32_t type, int32_t buttons, int32_t top, int32_t left,
                  int32_t helpContext) {
  SuspendedMessageHook hook;
  return BuildMessageDialog(text, type, buttons & 0xFFFF, left, top, helpContext);
}

int32_t msgdlg(const std::string& text, int32_t type, int32_t buttons, int32_t helpContext) {
  return msgdlgpos(text, type, buttons, -1, -1, helpContext);
}

bool msgyesno(const std::string& text, int32_t helpContext) {
  return msgdlg(text, 3, 0x3, helpContext) == 6;
}

int32_t msgdlgcaption(const std::string& caption, const std::string& text, int32_t type, int32_t buttons) {
  QMessageBox box(IconOfType(type), QString(), platform::Cp1252ToQString(text));
  QMessageBox::StandardButtons set;
  for (size_t bit = 0; bit < std::size(kButtonBits); ++bit)
    if (buttons & (1 << bit)) set |= kButtonBits[bit];
  if (set == QMessageBox::NoButton) set = QMessageBox::Ok;
  box.setStandardButtons(set);
  if (!caption.empty()) box.setWindowTitle(platform::Cp1252ToQString(caption));
  return RunBox(box);
}

bool MsgBoxTextCompare(const std::string& text, const std::string& caption, int32_t flags, int32_t expected) {
  static const QMessageBox::StandardButtons kSets[] = {
      QMessageBox::Ok,
      QMessageBox::Ok | QMessageBox::Cancel,
      QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
      QMessageBox::Yes | QMessageBox::No,
      QMessageBox::Retry | QMessageBox::Cancel,
  };
  const int32_t set = flags & 0xF;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (flags & 0xF0) {
    case 0x10: icon = QMessageBox::Critical; break;
    case 0x20: icon = QMessageBox::Question; break;
    case 0x30: icon = QMessageBox::Warning; break;
    case 0x40: icon = QMessageBox::Information; break;
    default: break;
  }
  QMessageBox box(icon, platform::Cp1252ToQString(caption), platform::Cp1252ToQString(text),
                  set < static_cast<int32_t>(std::size(kSets)) ? kSets[set] : QMessageBox::Ok);
  return RunBox(box) == expected;
}

void ShowMessageText(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), platform::Cp1252ToQString(text),
                  QMessageBox::Ok);
  RunBox(box);
}

void ShowMessageNum(int32_t n) { ShowMessageText(msg_get(n)); }

QWidget* ShowMacroOutput(const std::string& text) {
  auto* form = new QWidget(nullptr, Qt::Window);
  form->setObjectName(QStringLiteral("MacroOutput"));
  form->setWindowTitle(QStringLiteral("Macro Output"));
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* memo = new QPlainTextEdit(form);
  memo->setReadOnly(true);
  memo->setFrameShape(QFrame::NoFrame);
  layout->addWidget(memo);
  QString body = platform::Cp1252ToQString(text);
  body.replace(QStringLiteral("+nl"), QStringLiteral("\n"), Qt::CaseInsensitive);
  memo->setPlainText(body);
  // A window the user closes is hidden, not freed: the application frees them all.
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    form->move(area.center() - QPoint(form->sizeHint().width() / 2, form->sizeHint().height() / 2));
  }
  auto& windows = OutputWindows();
  static bool freedAtExit = false;
  if (!freedAtExit && QCoreApplication::instance()) {
    freedAtExit = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &FreeMacroOutputWindows);
  }
  windows.emplace_back(form);
  form->show();
  form->raise();
  form->activateWindow();
  return form;
}

void wrtMacroOutput_C(const char* text) { ShowMacroOutput(api::CIn(text)); }

int MacroOutputWindowCount() {
  int n = 0;
  for (const auto& w : OutputWindows())
    if (w) ++n;
  return n;
}

void FreeMacroOutputWindows() {
  auto windows = std::exchange(OutputWindows(), {});
  for (auto& w : windows) delete w.data();
}

void RegisterMessageBoxExports() {
  KRVN_REGISTER_EXPORT_FORM("wrtMacroOutput_C", &wrtMacroOutput_C, "void wrtMacroOutput_C(const char* text)");
}

}  // namespace krvn
