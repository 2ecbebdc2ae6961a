#include "support/real_window.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMdiArea>
#include <cmath>
#include <filesystem>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/view_window.h"
#include "files/file_compressor.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shell/application.h"
#include "shell/drawform.h"
#include "shell/drawing_window_services.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "support/crash_child.h"

namespace fs = std::filesystem;

namespace krvn::test {

namespace {

// The program folder as the build leaves it: the tests run beside krvnwin.
fs::path BuiltProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The window the main window is shown at: the same canvas size in every run.
constexpr int kMainWidth = 1400;
constexpr int kMainHeight = 900;

// Handlers still waiting for their dialog. A case whose dialog never came
// would otherwise answer the first dialog of a later case.
std::vector<QPointer<QTimer>>& PendingModalHandlers() {
  static std::vector<QPointer<QTimer>> pending;
  return pending;
}

void CancelPendingModalHandlers() {
  for (const QPointer<QTimer>& timer : PendingModalHandlers())
    if (timer) {
      timer->stop();
      timer->deleteLater();
    }
  PendingModalHandlers().clear();
}

}  // namespace

RealWindowTest::RealWindowTest() = default;
RealWindowTest::~RealWindowTest() = default;

void RealWindowTest::SetUp() {
  KrvnTest::SetUp();
  EnsureApplication();
  // The shipped settings, messages, labels, caption file, value lists and
  // fonts, not the frozen test copies: what a user's installation holds.
  // A later start of the program finds them installed, with the settings
  // the test's session left.
  if (CrashChildProgramFolder().empty()) {
    const fs::path built = BuiltProgramFolder();
    const fs::path target(programDirNative());
    // The settings file as shipped: the built one is the program's own
    // once it has run from the build folder.
    fs::copy_file(fixturePath("../../support/KRVNWIN.Ini"), target / "KRVNWIN.Ini",
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::exists(built / "Support Files")) << built;
    for (const char* folder : {"Support Files", "Fonts", "Macros"})
      fs::copy(built / folder, target / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(target / "Drawings");
  }
  InstallProgramServices();
  std::string missing;
  ASSERT_TRUE(PrepareSession(missing)) << missing;
  // The hover timer would tick on its own whenever delivering an event
  // outlasts its delay, as it does on a loaded machine, and mark snap points
  // between two looks at the canvas; cases that want its marker tick it.
  Prefs.DynamicSnapDelay = 3600 * 1000;
  beforeMainWindow();
  main_ = std::make_unique<TfTalvex>();
  main_->resize(kMainWidth, kMainHeight);
  main_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
  settle();
}

void RealWindowTest::TearDown() {
  // QTest's double click on a widget sends the double-click event alone and
  // leaves its button marked held, in QTest and in the application, as if
  // the user never let go. A later case's dialog that waits for the button
  // to come up (the file dialogs do) would wait for ever: the button comes
  // up here, on the main window, away from the canvas.
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
    if (main_ && (QGuiApplication::mouseButtons() & b)) QTest::mouseRelease(main_.get(), b, Qt::NoModifier, QPoint(1, 1));
  held_ = Qt::NoButton;
  for (TDrawform* w : DrawingWindows()) CloseDrawingWindow(w, true);
  main_.reset();
  RemoveDrawingWindowServices();
  FreeFileCompressor();
  CancelPendingModalHandlers();
  KrvnTest::TearDown();
}

std::string RealWindowTest::drawingFile(const std::string& fileName) const {
  return nativePath("Drawings/" + fileName);
}

bool ShowActive(QWidget* w) {
  if (!w->isVisible()) w->show();
  if (!QTest::qWaitForWindowExposed(w)) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    w->raise();
    w->activateWindow();
    if (QTest::qWaitForWindowActive(w, 1000)) return true;
  }
  return false;
}

void EnsureApplication() {
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "krvn_tests";
  static char* argv[] = {arg0, nullptr};
  new KrvnApplication(argc, argv);  // lives for the whole test program
}

void WhenModalShows(std::function<void(QWidget*)> fn) {
  auto* timer = new QTimer;
  PendingModalHandlers().emplace_back(timer);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, fn] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      QPointer<QWidget> shown(w);
      fn(w);
      // A handler stopped by a failed assertion leaves its dialog up; the
      // modal loop would then wait for ever and hide the failure in a timeout.
      if (::testing::Test::HasFatalFailure() && shown && shown->isVisible()) {
        if (auto* dialog = qobject_cast<QDialog*>(shown.data()))
          dialog->reject();
        else
          shown->close();
      }
    }
  });
  timer->start();
}

void RealWindowTest::answerFileDialog(const std::string& nativeName) {
  whenModalShows([nativeName](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr) << "a file dialog was expected";
    dialog->selectFile(QString::fromStdString(nativeName));
    static_cast<QDialog*>(dialog)->accept();  // as OK does
  });
}

void RealWindowTest::gridSnapOff() {
  int32_t token = 0;
  UndoSuspend(GetCurrentUndoBuf(), token);
  LyrRecord layer;
  lyr_fetchcurr(layer);
  layer.sflag1 = 0;
  lyr_put(layer);
  UndoResume(GetCurrentUndoBuf(), token);
  cursor_settings();
}

void RealWindowTest::menu(const char* itemName) {
  QAction* item = main_->FindMenuItem(itemName, false);
  ASSERT_NE(item, nullptr) << itemName;
  ASSERT_TRUE(item->isEnabled()) << itemName << " is disabled";
  item->trigger();
  settle();
}

TDrawform* RealWindowTest::newDrawing(const std::string& fileName) {
  answerFileDialog(drawingFile(fileName));
  QAction* item = main_->FindMenuItem(DrawingWindows().empty() ? "mStartNew" : "mNew", false);
  if (!item) return nullptr;
  item->trigger();
  settle();
  return window();
}

TDrawform* RealWindowTest::openDrawing(const std::string& fileName) {
  answerFileDialog(drawingFile(fileName));
  QAction* item = main_->FindMenuItem(DrawingWindows().empty() ? "mStartOpen" : "mOpen", false);
  if (!item) return nullptr;
  item->trigger();
  settle();
  return window();
}

TDrawform* RealWindowTest::window() const { return ActiveDrawingWindow(); }

QWidget* RealWindowTest::canvas() const {
  TDrawform* w = window();
  return w ? w->widget() : nullptr;
}

void RealWindowTest::settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void RealWindowTest::moveTo(QPoint at, Qt::MouseButtons held, Qt::KeyboardModifiers mods) {
  QWidget* c = canvas();
  ASSERT_NE(c, nullptr);
  held_ = held;
  QMouseEvent e(QEvent::MouseMove, QPointF(at), c->mapToGlobal(QPointF(at)), Qt::NoButton, held, mods);
  QApplication::sendEvent(c, &e);
}

void RealWindowTest::press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  QWidget* c = canvas();
  ASSERT_NE(c, nullptr);
  held_ |= button;
  QTest::mousePress(c, button, mods, at);
}

void RealWindowTest::release(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  QWidget* c = canvas();
  ASSERT_NE(c, nullptr);
  held_ &= ~Qt::MouseButtons(button);
  QTest::mouseRelease(c, button, mods, at);
}

void RealWindowTest::click(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  moveTo(at, held_, mods);
  press(at, button, mods);
  release(at, button, mods);
  settle();
}

void RealWindowTest::key(int qtKey, Qt::KeyboardModifiers mods) {
  // Keys go where the keyboard focus is; the program's filter takes them
  // from there, whatever widget has it.
  QWidget* to = QApplication::focusWidget();
  if (!to) to = main_.get();
  // A keyboard's Enter types a carriage return, as the program expects;
  // QTest would send it without text.
  if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, QStringLiteral("\r"));
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, QStringLiteral("\r"));
    QApplication::sendEvent(to, &release);
  } else {
    QTest::keyClick(to, static_cast<Qt::Key>(qtKey), mods);
  }
  settle();
}

void RealWindowTest::type(const std::string& text) {
  QWidget* to = QApplication::focusWidget();
  if (!to) to = main_.get();
  QTest::keyClicks(to, platform::Cp1252ToQString(text));
  settle();
}

void RealWindowTest::wheel(QPoint at, int steps) {
  QWidget* c = canvas();
  ASSERT_NE(c, nullptr);
  QWheelEvent e(QPointF(at), c->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * steps), held_,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(c, &e);
  settle();
}

QImage RealWindowTest::screen() const {
  QWidget* c = canvas();
  if (!c) return {};
  return c->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb RealWindowTest::background() const {
  TDrawform* w = window();
  return w ? w->Surface().BackBuffer().pixel(0, 0) : qRgb(0, 0, 0);
}

QPoint RealWindowTest::pixelOf(const point& p) const {
  double x = 0, y = 0;
  view_dwg_to_dev(x, y, p.x, p.y);
  const int height = canvas() ? canvas()->height() : 0;
  return QPoint(static_cast<int>(std::lround(x)), height - 1 - static_cast<int>(std::lround(y)));
}

point RealWindowTest::drawingAt(QPoint pixel) const {
  const int height = canvas() ? canvas()->height() : 0;
  double x = 0, y = 0;
  view_pix_to_dwg(x, y, pixel.x(), height - 1 - pixel.y());
  return point{x, y, 0};
}

bool RealWindowTest::inkNear(const QImage& image, QPoint at, int radius) const {
  const QRgb bg = background() & 0xFFFFFF;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const QPoint p = at + QPoint(dx, dy);
      if (image.rect().contains(p) && (image.pixel(p) & 0xFFFFFF) != bg) return true;
    }
  return false;
}

double RealWindowTest::inkAlong(const QImage& image, QPoint a, QPoint b, int radius) const {
  const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
  if (steps < 2) return inkNear(image, a, radius) ? 1.0 : 0.0;
  int inked = 0, samples = 0;
  for (int i = 1; i < steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const QPoint p(static_cast<int>(std::lround(a.x() + t * (b.x() - a.x()))),
                   static_cast<int>(std::lround(a.y() + t * (b.y() - a.y()))));
    ++samples;
    if (inkNear(image, p, radius)) ++inked;
  }
  return static_cast<double>(inked) / samples;
}

int RealWindowTest::inkCount(const QImage& image, const QRect& area) const {
  const QRgb bg = background() & 0xFFFFFF;
  int n = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != bg) ++n;
  return n;
}

std::vector<std::string> RealWindowTest::keyCaptions() const {
  std::vector<std::string> out;
  TBKorvaneMenu* keys = main_->FunctionKeys();
  for (int k = 1; k <= 20; ++k) {
    TColorSpeedButton* b = keys ? keys->Button(k) : nullptr;
    out.push_back(b && !b->isHidden() ? platform::QStringToCp1252(b->text()) : std::string());
  }
  return out;
}

std::string RealWindowTest::messageLine() const {
  std::string t = platform::CurrentMessageSink().panelText(platform::Panel::Message);
  return t.size() >= 2 && t.compare(0, 2, "  ") == 0 ? t.substr(2) : t;
}

}  // namespace krvn::test
