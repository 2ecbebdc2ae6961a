// The plug-in's main window around a box, on the X server's OpenGL, driven
// from its toolbar buttons: saved views and their dialog, pictures of the
// view at any size, the screenshot command with its save dialog, and the
// insert-picture dialog that places a picture in the host drawing. Modal
// dialogs and boxes are answered by a script as they come up; whatever
// comes up beyond the script is recorded and closed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "database/attributes.h"
#include "database/export_registry.h"
#include "lmx_scene.h"
#include "lumbrix/core/host_api.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/output/add_view_dlg.h"
#include "lumbrix/output/insert_bitmap_dlg.h"
#include "lumbrix/output/output_messages.h"
#include "lumbrix/output/save_screenshot_dlg.h"
#include "lumbrix/view/graphics_panel.h"
#include "lumbrix/view/view_matrix.h"
#include "macro/api/api_exports.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "support/lumbrix_plugin.h"

namespace {

using lumbrix::GraphicsPanel;
using lumbrix::MainWindow;
namespace vm = lumbrix::viewmatrix;

// Answers modal windows in order as they come up; one beyond the script is
// recorded and rejected, so no case can hang on a dialog.
class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;
  ModalScript() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
  }
  void then(Step s) { steps_.push_back(std::move(s)); }
  bool done() const { return steps_.empty(); }
  std::vector<std::string> unexpected;

 private:
  void tick() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    if (steps_.empty()) {
      unexpected.push_back(w->windowTitle().toStdString());
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      return;
    }
    // A step may open the next modal window: it runs outside this timer's
    // slot, which Qt does not enter again while it runs.
    if (scheduled_) return;
    scheduled_ = true;
    auto s = std::make_shared<Step>(std::move(steps_.front()));
    steps_.pop_front();
    QTimer::singleShot(0, w, [this, s, w] {
      scheduled_ = false;
      (*s)(w);
    });
  }
  bool scheduled_ = false;
  QTimer timer_;
  std::deque<Step> steps_;
};

QAbstractButton* acceptButton(QWidget* dialog) {
  for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
  return nullptr;
}

QAbstractButton* rejectButton(QWidget* dialog) {
  for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QDialogButtonBox::RejectRole) return b;
  return nullptr;
}

void click(QAbstractButton* b) {
  ASSERT_NE(b, nullptr);
  b->click();
}

// A message box's button by its standard role.
void answer(QWidget* w, QMessageBox::StandardButton which) {
  auto* box = qobject_cast<QMessageBox*>(w);
  ASSERT_NE(box, nullptr) << w->windowTitle().toStdString();
  click(box->button(which));
}

int channelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

class OutputWindow : public krvn::test::DrawingTest {
 protected:
  static constexpr int kWindowWidth = 1260, kWindowHeight = 900;

  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    krvn::test::EnsureApplication();
    script = std::make_unique<ModalScript>();
    UseDefaultProps();
    UseLayer();
    krvn::RegisterProgramExports();
    lumbrix::bindHostApi(krvn::TheKrvnHost());
    namespace fs = std::filesystem;
    config = krvn::test::MakeLumbrixConfig(programDirNative());
    fs::create_directories(nativePath("pictures"));
    pictures = QString::fromStdString(nativePath("pictures"));
    prepare();
    config->setDrawingFileName(pictures + QStringLiteral("/house.kvd"));
    window = new MainWindow;
    lumbrix::state().mainWindow = window;
    view = window->graphicsPanel();
    lmxtest::addRedBox(view->model()).setEdgeColor(LMX::Color(0, 0, 0, 1));
    ASSERT_TRUE(window->initialize());
    window->resize(kWindowWidth, kWindowHeight);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(krvn::test::ShowActive(window));
    QApplication::processEvents();
    W = view->width();
    H = view->height();
  }
  void TearDown() override {
    script.reset();
    delete window;
    lumbrix::state().mainWindow = nullptr;
    lumbrix::state().config = nullptr;
    config.reset();
    lumbrix::bindHostApi(nullptr);
    DrawingTest::TearDown();
  }
  // Files the case needs before the window is made.
  virtual void prepare() {}

  QString text(int n) const { return config->message(n).text(); }
  // The toolbar button a user presses for the action.
  void press(QAction* action) {
    for (QToolBar* bar : window->findChildren<QToolBar*>())
      if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    ADD_FAILURE() << "no button for " << action->text().toStdString();
  }
  vm::Matrix topView() const {
    return vm::multiply(vm::translation(0, 0, -view->cameraDistance()), vm::rotation(90, 1, 0, 0));
  }
  static bool sameMatrix(const vm::Matrix& a, const vm::Matrix& b) {
    for (size_t i = 0; i < 16; ++i)
      if (std::fabs(a[i] - b[i]) > 1e-6 * (1 + std::fabs(b[i]))) return false;
    return true;
  }
  static vm::Matrix matrixOf(const lumbrix::SavedView& v) {
    vm::Matrix m;
    v.modelViewMatrix(m.data());
    return m;
  }
  std::vector<std::string> picturesHeld() const {
    std::vector<std::string> names;
    for (const QString& n : QDir(pictures).entryList(QDir::Files)) names.push_back(n.toStdString());
    return names;
  }

  std::unique_ptr<ModalScript> script;
  std::unique_ptr<lumbrix::PluginConfig> config;
  MainWindow* window = nullptr;
  GraphicsPanel* view = nullptr;
  QString pictures;
  int W = 0, H = 0;
};

// ---- saved views -----------------------------------------------------------------------------

class LumbrixWindowSavedViews : public OutputWindow {};

TEST_F(LumbrixWindowSavedViews, AddRefusesANameInOtherLettersAndAnEmptyNameAddsNothing) {
  QString preset;
  script->then([&](QWidget* w) {
    auto* dlg = qobject_cast<lumbrix::AddViewDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    preset = dlg->nameEdit->text();
    dlg->nameEdit->setText(QStringLiteral("  Plan A  "));
    click(acceptButton(dlg));
  });
  press(window->addViewAct);
  EXPECT_EQ(preset, text(320) + QStringLiteral("001"));
  ASSERT_EQ(window->savedViewsCombo->count(), 1);
  EXPECT_EQ(window->savedViewsCombo->currentText(), QStringLiteral("Plan A"));
  EXPECT_EQ(window->statusBar()->currentMessage(), text(317) + QStringLiteral(": Plan A"));
  ASSERT_EQ(view->savedViews().size(), 1u);
  EXPECT_EQ(view->savedViews()[0].name(), "Plan A");
  EXPECT_TRUE(sameMatrix(matrixOf(view->savedViews()[0]), view->modelViewMatrix()));

  // The same name in other letters: the box, and the dialog stays open.
  QString boxTitle, boxText;
  script->then([&](QWidget* w) {
    auto* dlg = qobject_cast<lumbrix::AddViewDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    preset = dlg->nameEdit->text();
    dlg->nameEdit->setText(QStringLiteral("plan a"));
    click(acceptButton(dlg));
  });
  script->then([&](QWidget* w) {
    boxTitle = w->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(w)) boxText = box->text();
    answer(w, QMessageBox::Ok);
  });
  script->then([&](QWidget* w) {
    EXPECT_NE(qobject_cast<lumbrix::AddViewDlg*>(w), nullptr);
    click(rejectButton(w));
  });
  press(window->addViewAct);
  EXPECT_EQ(preset, text(320) + QStringLiteral("002"));
  EXPECT_EQ(boxTitle, text(311));
  EXPECT_EQ(boxText, text(318) + QStringLiteral(": plan a ") + text(319));
  EXPECT_EQ(window->savedViewsCombo->count(), 1);
  EXPECT_EQ(view->savedViews().size(), 1u);

  // Blanks only: the dialog closes and nothing is added.
  script->then([&](QWidget* w) {
    auto* dlg = qobject_cast<lumbrix::AddViewDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->nameEdit->setText(QStringLiteral("   "));
    click(acceptButton(dlg));
  });
  press(window->addViewAct);
  EXPECT_FALSE(window->addViewDlg->isVisible());
  EXPECT_EQ(window->savedViewsCombo->count(), 1);
  EXPECT_EQ(view->savedViews().size(), 1u);
  EXPECT_TRUE(script->done());
  EXPECT_TRUE(script->unexpected.empty());
}

TEST_F(LumbrixWindowSavedViews, ChoosingANameShowsItsCameraAndUpdateAndDeleteAskFirst) {
  auto add = [&](const QString& name) {
    script->then([name](QWidget* w) {
      auto* dlg = qobject_cast<lumbrix::AddViewDlg*>(w);
      ASSERT_NE(dlg, nullptr);
      dlg->nameEdit->setText(name);
      click(acceptButton(dlg));
    });
    press(window->addViewAct);
  };
  view->frontViewSlot();
  const vm::Matrix front = view->modelViewMatrix();
  add(QStringLiteral("b"));
  view->topViewSlot();
  add(QStringLiteral("A"));
  view->isometricViewSlot();
  add(QStringLiteral("c"));
  QStringList listed;
  for (int i = 0; i < window->savedViewsCombo->count(); ++i) listed << window->savedViewsCombo->itemText(i);
  EXPECT_EQ(listed, QStringList({"A", "b", "c"}));
  EXPECT_EQ(window->savedViewsCombo->currentText(), QStringLiteral("c"));

  // The user steps up to "b": its camera shows.
  window->savedViewsCombo->setFocus();
  QTest::keyClick(window->savedViewsCombo, Qt::Key_Up);
  EXPECT_EQ(window->savedViewsCombo->currentText(), QStringLiteral("b"));
  EXPECT_TRUE(sameMatrix(view->modelViewMatrix(), front));
  EXPECT_EQ(window->statusBar()->currentMessage(), text(327) + QStringLiteral(": b"));

  // Update asks; Cancel keeps the record, OK takes the current camera.
  view->bottomViewSlot();
  const vm::Matrix bottom = view->modelViewMatrix();
  QString title, question;
  script->then([&](QWidget* w) {
    title = w->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(w)) question = box->text();
    answer(w, QMessageBox::Cancel);
  });
  press(window->updateViewAct);
  EXPECT_EQ(title, text(314));
  EXPECT_EQ(question, text(321) + QStringLiteral(": b?"));
  EXPECT_TRUE(sameMatrix(matrixOf(view->savedViews()[static_cast<size_t>(view->findView("b"))]), front));
  script->then([](QWidget* w) { answer(w, QMessageBox::Ok); });
  press(window->updateViewAct);
  EXPECT_TRUE(sameMatrix(matrixOf(view->savedViews()[static_cast<size_t>(view->findView("B"))]), bottom));
  EXPECT_EQ(window->statusBar()->currentMessage(), text(322) + QStringLiteral(": b"));

  script->then([&](QWidget* w) {
    title = w->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(w)) question = box->text();
    answer(w, QMessageBox::Ok);
  });
  press(window->deleteViewAct);
  EXPECT_EQ(title, text(315));
  EXPECT_EQ(question, text(323) + QStringLiteral(": b?"));
  EXPECT_EQ(view->findView("b"), -1);
  EXPECT_EQ(view->savedViews().size(), 2u);
  EXPECT_EQ(window->savedViewsCombo->findText(QStringLiteral("b")), -1);
  EXPECT_EQ(window->statusBar()->currentMessage(), text(324) + QStringLiteral(": b"));
  EXPECT_TRUE(script->unexpected.empty());
}

TEST_F(LumbrixWindowSavedViews, AppliedViewsKeepBothExtentsAndTheirProjection) {
  const lumbrix::ViewVolume now = view->orthoVolume();
  const double aspect = (now.right - now.left) / (now.top - now.bottom);
  const struct {
    double w, h;
  } cases[] = {{4000, 100}, {100, 4000}, {300, 300}};
  for (const auto& c : cases) {
    lumbrix::SavedView v;
    v.setProjection(500 - c.w / 2, 500 + c.w / 2, -200 - c.h / 2, -200 + c.h / 2, 1, 50000, true);
    view->applyView(v);
    const lumbrix::ViewVolume got = view->orthoVolume();
    const double gw = got.right - got.left, gh = got.top - got.bottom;
    EXPECT_GE(gw + 1e-6, c.w) << c.w;
    EXPECT_GE(gh + 1e-6, c.h) << c.h;
    EXPECT_NEAR(gw / gh, aspect, 1e-9);
    EXPECT_TRUE(std::fabs(gw - c.w) < 1e-6 || std::fabs(gh - c.h) < 1e-6) << "one extent is the record's";
    EXPECT_NEAR((got.left + got.right) / 2, 500, 1e-6);
    EXPECT_NEAR((got.bottom + got.top) / 2, -200, 1e-6);
  }
  lumbrix::SavedView persp;
  persp.setProjection(-40, 40, -30, 30, 10, 90000, false);
  persp.setCameraDistance(2500);
  view->applyView(persp);
  EXPECT_FALSE(view->orthographic());
  EXPECT_TRUE(window->perspectiveAct->isChecked());
  EXPECT_FLOAT_EQ(view->cameraDistance(), 2500);
}

TEST_F(LumbrixWindowSavedViews, TheComboIsFilledFromTheViewsRecordsSortedWithoutShowingOne) {
  for (const char* name : {"b", "A", "c", "Plan", "plan"}) {
    lumbrix::SavedView v;
    v.setName(name);
    view->savedViews().push_back(v);
  }
  const vm::Matrix camera = view->modelViewMatrix();
  int shown = 0;
  QObject::connect(window->savedViewsCombo, &QComboBox::currentIndexChanged, [&] { ++shown; });
  window->fillSavedViewsCombo();
  QStringList listed;
  for (int i = 0; i < window->savedViewsCombo->count(); ++i) listed << window->savedViewsCombo->itemText(i);
  EXPECT_EQ(listed, QStringList({"A", "b", "c", "plan"}));
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(sameMatrix(view->modelViewMatrix(), camera));
  // A name of 300 characters is a name like any other.
  const QString longName(300, QLatin1Char('n'));
  script->then([&](QWidget* w) {
    auto* dlg = qobject_cast<lumbrix::AddViewDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->nameEdit->setText(longName);
    click(acceptButton(dlg));
  });
  press(window->addViewAct);
  EXPECT_EQ(window->savedViewsCombo->currentText(), longName);
  EXPECT_EQ(view->findView(longName), 5);
}

// ---- pictures of the view --------------------------------------------------------------------

class LumbrixWindowImageOutput : public OutputWindow {};

TEST_F(LumbrixWindowImageOutput, TheViewsSizeIsItsFrameAndSmallerSizesAreScaled) {
  QImage image;
  view->generateImage(W, H, image);
  const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(image, frame);
  view->generateImage(W / 2, H / 3, image);
  EXPECT_EQ(image.size(), QSize(W / 2, H / 3));
  for (const QSize& none : {QSize(0, 0), QSize(0, H), QSize(-5, 10)}) {
    view->generateImage(none.width(), none.height(), image);
    EXPECT_TRUE(image.isNull()) << none.width() << " x " << none.height();
  }
  EXPECT_TRUE(script->unexpected.empty());
}

TEST_F(LumbrixWindowImageOutput, ATiledPictureMatchesOneRenderingOfTheWholeSize) {
  ASSERT_LT(W, 1500);
  ASSERT_LT(H, 1000);
  const std::array<double, 16> projection = view->projectionMatrix();
  QImage tiled, whole;
  view->generateImage(1500, 1000, tiled);
  ASSERT_TRUE(view->renderTiles(1500, 1000, 1500, 1000, whole));
  ASSERT_EQ(tiled.size(), QSize(1500, 1000));
  ASSERT_EQ(whole.size(), QSize(1500, 1000));
  // Within 2 levels but for a few pixels on the box's edges, whose
  // coverage a tile's own rounding may decide otherwise (1 in 10,000).
  int off = 0;
  double total = 0;
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1500; ++x) {
      const int d = channelDistance(tiled.pixel(x, y), whole.pixel(x, y));
      total += d;
      if (d > 2) ++off;
    }
  EXPECT_LE(off, 150);
  EXPECT_LT(total / (1500.0 * 1000.0), 0.05);
  // The box is in the middle of the picture, the gradient's foot below.
  EXPECT_GT(qRed(tiled.pixel(750, 500)), 2 * qGreen(tiled.pixel(750, 500)));
  EXPECT_LE(channelDistance(tiled.pixel(5, 999), qRgb(0, 0, 100)), 3);
  EXPECT_FALSE(view->tiling());
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(view->projectionMatrix()[i], projection[i], 1e-12) << i;
  EXPECT_EQ(view->grabFramebuffer().size(), QSize(W, H));
}

// Overlay text pixels in a picture's top-left corner: the text's blue
// stands apart from the gradient, whose red and green are equal.
int textPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) n += std::abs(qRed(image.pixel(x, y)) - qGreen(image.pixel(x, y))) > 20;
  return n;
}

TEST_F(LumbrixWindowImageOutput, TilesCarryTheOverlayTextScaledWithThePictureHeight) {
  view->toggleFPSDisplaySlot();
  ASSERT_TRUE(view->showStatistics());
  const int inFrame = textPixels(view->grabFramebuffer());
  ASSERT_GT(inFrame, 50);
  // 2048 high in tiles of 512: the text's points grow by 4 x 0.75.
  QImage picture;
  view->generateImage(1500, 2048, picture);
  ASSERT_EQ(picture.size(), QSize(1500, 2048));
  const int inTile = textPixels(picture);
  EXPECT_GT(inTile, 4 * inFrame);
  view->toggleFPSDisplaySlot();
}

TEST_F(LumbrixWindowImageOutput, APictureBeyondMemoryShowsTheBoxAndIsEmpty) {
  QString title;
  script->then([&](QWidget* w) {
    title = w->windowTitle();
    answer(w, QMessageBox::Ok);
  });
  QImage image(4, 4, QImage::Format_RGB32);
  view->generateImage(10000000, 10000000, image);
  EXPECT_EQ(title, QStringLiteral("Memory allocation error"));
  EXPECT_TRUE(image.isNull());
  EXPECT_FALSE(view->tiling());
}

// ---- the screenshot command ------------------------------------------------------------------

class LumbrixWindowScreenshot : public OutputWindow {
 protected:
  void prepare() override {
    std::ofstream ini(nativePath("Lumbrix/NX/Support Files/LumbrixNX.ini"));
    ini << "[SCREENSHOT]\nLOCATION=" << pictures.toStdString() << "\nTYPE=png\n";
  }
};

TEST_F(LumbrixWindowScreenshot, ANameEndingInBmpWritesABmpOfTheViewsSizeWhateverTheFilter) {
  QString folder, filter, proposed;
  script->then([&](QWidget* w) {
    auto* dlg = qobject_cast<lumbrix::SaveScreenshotDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    folder = dlg->folderPath();
    filter = dlg->selectedNameFilter();
    auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    proposed = name->text();
    name->setText(QStringLiteral("shot.bmp"));
    click(acceptButton(dlg));
  });
  press(window->screenshotAct);
  EXPECT_EQ(QDir(folder).canonicalPath(), QDir(pictures).canonicalPath());
  EXPECT_EQ(filter, text(199) + QStringLiteral(" (*.png)"));
  EXPECT_EQ(proposed, text(212) + QStringLiteral("0"));
  QImageReader reader(pictures + QStringLiteral("/shot.bmp"));
  EXPECT_EQ(reader.format(), QByteArray("bmp"));
  EXPECT_EQ(reader.size(), QSize(W, H));
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);

  // Compression 20 saves with quality 80.
  script->then([&](QWidget* w) {
    auto* dlg = qobject_cast<lumbrix::SaveScreenshotDlg*>(w);
    ASSERT_NE(dlg, nullptr);
    dlg->defaultCompressionCheck->setChecked(false);
    dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("shot.jpg"));
    click(acceptButton(dlg));
  });
  press(window->screenshotAct);
  QImage frame;
  view->generateImage(W, H, frame);
  QByteArray at80, at75;
  QBuffer b80(&at80), b75(&at75);
  frame.save(&b80, "jpg", 80);
  frame.save(&b75, "jpg", -1);
  QFile jpg(pictures + QStringLiteral("/shot.jpg"));
  ASSERT_TRUE(jpg.open(QIODevice::ReadOnly));
  const QByteArray written = jpg.readAll();
  EXPECT_EQ(written, at80);
  EXPECT_NE(written, at75);
  ASSERT_TRUE(QFile::remove(pictures + QStringLiteral("/shot.jpg")));

  // Cancelled: nothing written, the cursor as it was.
  view->setCursor(Qt::CrossCursor);
  script->then([](QWidget* w) { click(rejectButton(w)); });
  press(window->screenshotAct);
  EXPECT_EQ(picturesHeld(), std::vector<std::string>{"shot.bmp"});
  EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);

  // A folder that is not there, a suffix no writer knows: the warning
  // names the file, and no file is left behind.
  for (const QString& bad : {pictures + QStringLiteral("/none/shot.png"), pictures + QStringLiteral("/shot.abc")}) {
    QString warning;
    script->then([&](QWidget* w) {
      auto* dlg = qobject_cast<lumbrix::SaveScreenshotDlg*>(w);
      ASSERT_NE(dlg, nullptr);
      dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(bad);
      click(acceptButton(dlg));
    });
    script->then([&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) warning = box->text();
      answer(w, QMessageBox::Ok);
    });
    press(window->screenshotAct);
    EXPECT_EQ(warning, text(lumbrix::kMsgPictureNotSaved) + QStringLiteral(": ") + bad);
  }
  EXPECT_EQ(picturesHeld(), std::vector<std::string>{"shot.bmp"});
  EXPECT_TRUE(script->unexpected.empty()) << script->unexpected.front();
}

TEST_F(LumbrixWindowScreenshot, TheSaveDialogCouplesTheSizeToTheViewAndProposesFreeNames) {
  lumbrix::SaveScreenshotDlg dlg(window);
  EXPECT_EQ(dlg.width(), W);
  EXPECT_EQ(dlg.height(), H);
  EXPECT_EQ(dlg.compressionLevel(), -1);
  EXPECT_FALSE(dlg.widthEdit->isEnabled());

  // Unchecked default size: typed sides follow the view's shape.
  dlg.defaultSizeCheck->setChecked(false);
  EXPECT_TRUE(dlg.widthEdit->isEnabled());
  QTest::keyClicks(dlg.widthEdit, QStringLiteral("0"));  // ten times the view's width
  EXPECT_EQ(dlg.width(), 10 * W);
  EXPECT_EQ(dlg.height(), 10 * H);
  dlg.heightEdit->setText(QStringLiteral("301"));
  EXPECT_EQ(dlg.height(), 301);
  EXPECT_EQ(dlg.width(), static_cast<int>(int64_t{301} * W / H));
  dlg.defaultSizeCheck->setChecked(true);
  EXPECT_EQ(dlg.width(), W);
  EXPECT_EQ(dlg.height(), H);
  EXPECT_FALSE(dlg.heightEdit->isEnabled());

  // Compression: 20 once the default is off; slider and spin box agree.
  dlg.defaultCompressionCheck->setChecked(false);
  EXPECT_EQ(dlg.compressionLevel(), 20);
  dlg.compressionSlider->setValue(35);
  EXPECT_EQ(dlg.compressionSpin->value(), 35);
  EXPECT_EQ(dlg.compressionLevel(), 35);
  dlg.defaultCompressionCheck->setChecked(true);
  EXPECT_EQ(dlg.compressionLevel(), -1);

  // Suffixes: a filter gives its own; a stored type of none keeps itself
  // and selects the JPEG filter.
  const QStringList filters = lumbrix::SaveScreenshotDlg::filterTexts();
  ASSERT_EQ(filters.size(), 8);
  dlg.setFolderPath(pictures);
  dlg.selectNameFilter(filters[3]);
  Q_EMIT dlg.filterSelected(filters[3]);
  EXPECT_EQ(dlg.suffix(), QStringLiteral("bmp"));
  dlg.setSuffix(QStringLiteral("gif"));
  EXPECT_EQ(dlg.suffix(), QStringLiteral("gif"));
  EXPECT_EQ(dlg.selectedNameFilter(), filters[0]);
  dlg.setSuffix(QStringLiteral("tiff"));
  EXPECT_EQ(dlg.selectedNameFilter(), filters[5]);

  // Free names: the first number without a file; all 1000 taken leaves
  // the selection as it was.
  auto selectedName = [&] { return QFileInfo(dlg.selectedFiles().value(0)).completeBaseName(); };
  dlg.proposeFileName();
  EXPECT_EQ(selectedName(), text(212) + QStringLiteral("0"));
  QFile(pictures + QStringLiteral("/") + text(212) + QStringLiteral("0.tiff")).open(QIODevice::WriteOnly);
  dlg.proposeFileName();
  EXPECT_EQ(selectedName(), text(212) + QStringLiteral("1"));
  for (int n = 0; n < 1000; ++n)
    QFile(pictures + QStringLiteral("/") + text(212) + QString::number(n) + QStringLiteral(".tiff")).open(QIODevice::WriteOnly);
  dlg.selectFile(QStringLiteral("kept"));
  dlg.proposeFileName();
  EXPECT_EQ(selectedName(), QStringLiteral("kept"));
}

// ---- the insert-picture dialog ---------------------------------------------------------------

class LumbrixWindowInsertPicture : public OutputWindow {
 protected:
  lumbrix::InsertBitmapDlg* open() {
    press(window->insertBitmapAct);
    lumbrix::InsertBitmapDlg* dlg = window->insertBitmapDlg;
    EXPECT_NE(dlg, nullptr);
    if (dlg) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
    }
    return dlg;
  }
  static double field(const QLineEdit* e) { return e->text().toDouble(); }
};

TEST_F(LumbrixWindowInsertPicture, SuperimposingARotatedPerspectiveViewPlacesThePlanAndRestoresTheCamera) {
  window->perspectiveAct->trigger();
  view->isometricViewSlot();
  const vm::Matrix before = view->modelViewMatrix();
  ASSERT_FALSE(view->orthographic());
  lumbrix::InsertBitmapDlg* dlg = open();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->restoreViewCheck->isChecked());
  EXPECT_FALSE(dlg->superimposeCheck->isChecked());
  EXPECT_EQ(dlg->widthEdit->text(), QStringLiteral("10"));

  QTest::mouseClick(dlg->superimposeCheck, Qt::LeftButton);
  ASSERT_TRUE(dlg->superimposeCheck->isChecked());
  EXPECT_TRUE(view->orthographic());
  EXPECT_TRUE(window->orthoAct->isChecked());
  EXPECT_TRUE(sameMatrix(view->modelViewMatrix(), topView()));
  EXPECT_FALSE(dlg->geometryGroup->isEnabled());
  EXPECT_EQ(view->pzrFlags(), 1);
  std::array<double, 3> a{}, b{};
  ASSERT_TRUE(view->windowToModel({0, 0, 0}, a));
  ASSERT_TRUE(view->windowToModel({static_cast<double>(W), static_cast<double>(H), 0}, b));
  const double k = config->lengthFactor();
  EXPECT_NEAR(field(dlg->xEdit), a[0] / k, 1e-5 * (1 + std::fabs(a[0] / k)));
  EXPECT_NEAR(field(dlg->yEdit), a[1] / k, 1e-5 * (1 + std::fabs(a[1] / k)));
  EXPECT_NEAR(field(dlg->widthEdit), std::fabs(b[0] - a[0]) / k, 1e-5 * std::fabs(b[0] - a[0]) / k);
  EXPECT_NEAR(field(dlg->heightEdit), std::fabs(b[1] - a[1]) / k, 1e-4 * std::fabs(b[1] - a[1]) / k);

  const QString file = pictures + QStringLiteral("/plan.png");
  dlg->fileNameEdit->setText(file);
  QTest::mouseClick(qobject_cast<QWidget*>(dlg->buttonBox->button(QDialogButtonBox::Save)), Qt::LeftButton);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(QImageReader(file).size(), QSize(W, H));

  const std::vector<krvn::EntRecord> stored = krvn::test::StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  const krvn::EntRecord& e = stored[0];
  EXPECT_EQ(e.kind, 14);
  const int32_t n = e.poly.nverts;  // read out of the packed record by value
  ASSERT_EQ(n, 4);
  const float x = static_cast<float>(field(dlg->xEdit) * k), y = static_cast<float>(field(dlg->yEdit) * k);
  const float w = static_cast<float>(field(dlg->widthEdit) * k), h = static_cast<float>(field(dlg->heightEdit) * k);
  const double corners[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  for (int i = 0; i < 4; ++i) {
    const krvn::point v = e.poly.verts[i];
    EXPECT_NEAR(v.x, corners[i][0], 1e-2) << i;
    EXPECT_NEAR(v.y, corners[i][1], 1e-2) << i;
    EXPECT_EQ(v.z, 0) << i;
  }
  krvn::AtrRecord atr;
  ASSERT_TRUE(krvn::atr_findin(&space, e.atrfirst, "KV_FILE", atr));
  EXPECT_EQ(krvn::AtrString(atr), file.toStdString());
  ASSERT_TRUE(krvn::FindFillAttribute(e, atr));
  EXPECT_EQ(krvn::AtrString(atr), file.toStdString());

  // Restore view was on: the earlier camera and projection are back.
  EXPECT_TRUE(sameMatrix(view->modelViewMatrix(), before));
  EXPECT_FALSE(view->orthographic());
  EXPECT_TRUE(window->perspectiveAct->isChecked());
  EXPECT_EQ(view->pzrFlags(), 3);
  EXPECT_TRUE(script->unexpected.empty());
}

TEST_F(LumbrixWindowInsertPicture, APictureThatCannotBeWrittenIsNotPlaced) {
  lumbrix::InsertBitmapDlg* dlg = open();
  ASSERT_NE(dlg, nullptr);
  // The aspect coupling: the view's ratio, both ways, without a loop.
  const double ratio = static_cast<double>(W) / H;
  dlg->widthEdit->setText(QStringLiteral("20"));
  EXPECT_EQ(dlg->heightEdit->text(), QString::number(20 / ratio, 'g', 6));
  dlg->heightEdit->setText(QStringLiteral("10"));
  EXPECT_EQ(dlg->widthEdit->text(), QString::number(10 * ratio, 'g', 6));

  const QString missing = pictures + QStringLiteral("/none/picture.png");
  dlg->fileNameEdit->setText(missing);
  QString warning;
  script->then([&](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) warning = box->text();
    answer(w, QMessageBox::Ok);
  });
  click(dlg->buttonBox->button(QDialogButtonBox::Save));
  EXPECT_EQ(warning, text(lumbrix::kMsgPictureNotSaved) + QStringLiteral(": ") + missing);
  EXPECT_TRUE(krvn::test::StoredEntities().empty());
  EXPECT_TRUE(dlg->isVisible());
  // Re-texting puts the default file name back.
  dlg->retranslate();
  EXPECT_EQ(dlg->fileNameEdit->text(), text(212) + QStringLiteral(".png"));
  click(dlg->buttonBox->button(QDialogButtonBox::Cancel));
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(view->pzrFlags(), 3);
  EXPECT_TRUE(script->unexpected.empty());
}

TEST_F(LumbrixWindowInsertPicture, ResizingTheViewWhileSuperimposedRefillsTheFields) {
  lumbrix::InsertBitmapDlg* dlg = open();
  ASSERT_NE(dlg, nullptr);
  QTest::mouseClick(dlg->superimposeCheck, Qt::LeftButton);
  ASSERT_TRUE(dlg->superimposeCheck->isChecked());
  const double width = field(dlg->widthEdit);
  window->resize(kWindowWidth + 200, kWindowHeight);
  QTRY_VERIFY_WITH_TIMEOUT(view->width() > W, 10000);
  const int w = view->width();
  QTRY_COMPARE_WITH_TIMEOUT(dlg->saveDialog->width(), w, 10000);
  // The view keeps its scale per pixel: the plan shown grows with it.
  QTRY_VERIFY_WITH_TIMEOUT(std::fabs(field(dlg->widthEdit) - width * w / W) < 1e-3 * width, 10000);
  EXPECT_FALSE(dlg->geometryGroup->isEnabled());
  // Off again: rotation comes back, the view stays on top.
  QTest::mouseClick(dlg->superimposeCheck, Qt::LeftButton);
  EXPECT_EQ(view->pzrFlags(), 3);
  EXPECT_TRUE(dlg->geometryGroup->isEnabled());
  EXPECT_TRUE(sameMatrix(view->modelViewMatrix(), topView()));
  click(dlg->buttonBox->button(QDialogButtonBox::Cancel));
}

}  // namespace
