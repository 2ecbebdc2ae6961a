// The settings pages of the view's lights, ground plane and background and
// the table of user lights, run as windows beside the real main window and
// its view on the X server's OpenGL, driven by Qt's mouse and key events
// and checked in the view's state and pixels.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include <GL/gl.h>
#include <memory>

#include "lmx_scene.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/ui/background_page.h"
#include "lumbrix/ui/ground_plane_page.h"
#include "lumbrix/ui/light_settings_panel.h"
#include "lumbrix/ui/lights_page.h"
#include "lumbrix/view/graphics_panel.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace lumbrix_pages_test {

using lumbrix::BackgroundPage;
using lumbrix::GraphicsPanel;
using lumbrix::GroundPlanePage;
using lumbrix::LightSettingsPanel;
using lumbrix::LightsPage;
using lumbrix::MainWindow;

// Counts the view's paints: a repaint asked for arrives as one.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Answers modal dialogs of type D as they come up, again on every tick
// while one stays up (an answer can come before the dialog is ready for
// it). A message box the dialog raises is recorded and closed; after 20
// seconds whatever modal dialog is up is rejected, so that a test fails
// instead of hanging, and no dialog outlives the answerer.
template <typename D>
class DialogAnswer {
 public:
  explicit DialogAnswer(std::function<void(D*)> answer) : answer_(std::move(answer)) {
    clock_.start();
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxes << box->text();
        box->done(QMessageBox::Ok);
      } else if (clock_.elapsed() > 20000) {
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      } else if (auto* d = qobject_cast<D*>(modal)) {
        if (d != last_) ++answered;
        last_ = d;
        answer_(d);
      }
    });
    timer_.start();
  }
  ~DialogAnswer() {
    timer_.stop();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
  }
  int answered = 0;
  QStringList boxes;

 private:
  std::function<void(D*)> answer_;
  QTimer timer_;
  QElapsedTimer clock_;
  QPointer<D> last_;
};

// Types the file's full name into the dialog's name field and accepts, as
// a user does.
void chooseFile(QFileDialog* d, const QString& file) {
  auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(file);
  static_cast<QDialog*>(d)->accept();
}

bool sameIcon(const QIcon& icon, const QString& file, QSize size) {
  const QImage a = icon.pixmap(size).toImage();
  const QImage b = QIcon(file).pixmap(size).toImage();
  return !a.isNull() && a == b;
}

bool nearColour(QRgb c, int r, int g, int b, int tolerance = 3) {
  return std::abs(qRed(c) - r) <= tolerance && std::abs(qGreen(c) - g) <= tolerance && std::abs(qBlue(c) - b) <= tolerance;
}

// Clicks a check box or radio button on its indicator: a wide layout cell
// leaves the widget's centre outside what answers a click.
void clickIndicator(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
}

// Replaces the edit's text as a user does: click, select all, type, Return.
void typeInto(QLineEdit* edit, const QString& text) {
  QTest::mouseClick(edit, Qt::LeftButton);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

class LumbrixWindowPages : public krvn::test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    krvn::test::EnsureApplication();
    namespace fs = std::filesystem;
    const fs::path images = nativePath("Lumbrix/NX/Support Files/Images");
    fs::create_directories(images);
    fs::copy_file(fixturePath("lumbrix/messages.txt"), nativePath("Lumbrix/NX/Support Files/messages.txt"));
    // The pictures the plug-in ships, from the source tree's support files.
    const fs::path shipped = fs::path(fixturePath("")) / "../../support/Lumbrix/NX/Support Files/Images";
    for (const auto& entry : fs::directory_iterator(shipped))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), images / entry.path().filename());
    config = std::make_unique<lumbrix::PluginConfig>(QString::fromStdString(programDirNative()));
    ASSERT_TRUE(config->readMessageFile());
    lumbrix::state().config = config.get();
    window = new MainWindow;
    lumbrix::state().mainWindow = window;
    view = window->graphicsPanel();
    lmxtest::addRedBox(view->model()).setEdgeColor(LMX::Color(0, 0, 0, 1));
    ASSERT_TRUE(window->initialize());
    window->resize(1260, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The view's lights exist once its GL set-up has run.
    QTRY_VERIFY_WITH_TIMEOUT(view->modelImported(), 10000);
    paints = std::make_unique<PaintCounter>(view);
  }
  void TearDown() override {
    paints.reset();
    page.reset();
    delete window;
    lumbrix::state().mainWindow = nullptr;
    lumbrix::state().config = nullptr;
    config.reset();
    KrvnTest::TearDown();
  }

  // The page as a window of its own, shown and active.
  template <typename P>
  P* showPage() {
    auto* p = new P(nullptr);
    page.reset(p);
    p->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(p));
    EXPECT_TRUE(krvn::test::ShowActive(p));
    return p;
  }
  QString image(const char* name) const {
    return QString::fromStdString(nativePath(std::string("Lumbrix/NX/Support Files/Images/") + name));
  }
  // Waits for a paint after the count taken before the step.
  void expectRepaint(int before) { QTRY_VERIFY_WITH_TIMEOUT(paints->paints > before, 5000); }

  std::unique_ptr<lumbrix::PluginConfig> config;
  MainWindow* window = nullptr;
  GraphicsPanel* view = nullptr;
  std::unique_ptr<QWidget> page;
  std::unique_ptr<PaintCounter> paints;
};

// ---- lights page ---------------------------------------------------------------------------

TEST_F(LumbrixWindowPages, TheLightsPageShowsTheKeyPositionAndMendsACodeItCannotPlace) {
  const struct {
    int code;
    int checked;
    const char* image;
  } cases[] = {{5, LightsPage::BL, "EarthBL.png"}, {9, LightsPage::TR, "EarthTR.png"}, {-3, LightsPage::TR, "EarthTR.png"}};
  for (const auto& c : cases) {
    view->setKeyLightPosition(c.code);
    auto* p = showPage<LightsPage>();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p->positionButton(i)->isChecked(), i == c.checked) << c.code << " " << i;
    EXPECT_TRUE(sameIcon(p->compassButton()->icon(), image(c.image), QSize(48, 48))) << c.code;
    EXPECT_EQ(view->keyLightPosition(), c.checked) << c.code;
  }
}

TEST_F(LumbrixWindowPages, TheLightsPageStartsFromTheViewAndWritesTheSwitchesBack) {
  view->setSunIntensity(35);
  view->setKeyLightIntensity(45);
  view->setAmbientIntensity(55);
  view->setFillerIntensity(65);
  LMX::Light sun = view->light(1);
  sun.setOn(true);
  view->setLight(1, sun);
  LMX::Light key = view->light(2);
  key.setOn(false);
  view->setLight(2, key);
  auto* p = showPage<LightsPage>();
  EXPECT_TRUE(p->sunCheckBox()->isChecked());
  EXPECT_FALSE(p->keyCheckBox()->isChecked());
  const struct {
    QSpinBox* spin;
    QSlider* slider;
    int value;
  } intensities[] = {{p->sunSpinBox(), p->sunSlider(), 35},
                     {p->keySpinBox(), p->keySlider(), 45},
                     {p->ambientSpinBox(), p->ambientSlider(), 55},
                     {p->fillerSpinBox(), p->fillerSlider(), 65}};
  for (const auto& c : intensities) {
    EXPECT_EQ(c.spin->value(), c.value);
    EXPECT_EQ(c.slider->value(), c.value);
    EXPECT_EQ(c.spin->maximum(), 100);
    EXPECT_EQ(c.spin->minimum(), 0);
  }
  EXPECT_EQ(view->sunIntensity(), 35);
  EXPECT_TRUE(view->light(1).isOn());
  EXPECT_FALSE(view->light(2).isOn());

  // The key switch clicked on: light 2 only.
  const int before = paints->paints;
  const std::string userName = view->light(4).name();
  clickIndicator(p->keyCheckBox());
  EXPECT_TRUE(view->light(2).isOn());
  EXPECT_TRUE(view->light(1).isOn());
  EXPECT_FALSE(view->light(4).isOn());
  EXPECT_EQ(view->light(4).name(), userName);
  expectRepaint(before);
  clickIndicator(p->keyCheckBox());
  EXPECT_FALSE(view->light(2).isOn());
  EXPECT_TRUE(view->light(1).isOn());
}

TEST_F(LumbrixWindowPages, DraggingTheSunSliderDimsTheSunInTheView) {
  auto* p = showPage<LightsPage>();
  clickIndicator(p->sunCheckBox());
  ASSERT_TRUE(view->light(1).isOn());
  QSlider* slider = p->sunSlider();
  auto litRed = [&] {
    const QImage frame = view->grabFramebuffer();
    qint64 sum = 0;
    for (int y = 0; y < frame.height(); y += 4)
      for (int x = 0; x < frame.width(); x += 4) sum += qRed(frame.pixel(x, y));
    return sum;
  };
  const qint64 dim = litRed();

  // Press on the handle and move right until the slider reads 75.
  const int handle = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
  const int span = slider->width() - handle;
  const int x0 = QStyle::sliderPositionFromValue(0, 100, slider->value(), span) + handle / 2;
  const int y = slider->height() / 2;
  const int before = paints->paints;
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x0, y));
  for (int x = x0; x < slider->width() && slider->value() < 75; ++x) QTest::mouseMove(slider, QPoint(x, y));
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->mapFromGlobal(QCursor::pos())));
  EXPECT_EQ(slider->value(), 75);
  EXPECT_EQ(p->sunSpinBox()->value(), 75);
  EXPECT_EQ(view->sunIntensity(), 75);
  expectRepaint(before);
  EXPECT_GT(litRed(), dim);

  // Typed values beyond the range end at its bound.
  p->sunSpinBox()->setFocus();
  p->sunSpinBox()->selectAll();
  QTest::keyClicks(p->sunSpinBox(), QStringLiteral("250"));
  QTest::keyClick(p->sunSpinBox(), Qt::Key_Return);
  EXPECT_LE(p->sunSpinBox()->value(), 100);
  EXPECT_LE(view->sunIntensity(), 100);
  EXPECT_EQ(slider->value(), p->sunSpinBox()->value());
}

TEST_F(LumbrixWindowPages, EachClickOnTheCompassTurnsTheKeyLightOneStepClockwise) {
  view->setKeyLightPosition(LightsPage::TL);
  auto* p = showPage<LightsPage>();
  ASSERT_TRUE(p->positionButton(LightsPage::TL)->isChecked());
  const int before = paints->paints;
  QTest::mouseClick(p->compassButton(), Qt::LeftButton);
  EXPECT_TRUE(p->positionButton(LightsPage::T)->isChecked());
  EXPECT_FALSE(p->positionButton(LightsPage::TL)->isChecked());
  EXPECT_EQ(view->keyLightPosition(), 0);
  EXPECT_TRUE(sameIcon(p->compassButton()->icon(), image("EarthT.png"), QSize(48, 48)));
  expectRepaint(before);
  QTest::mouseClick(p->compassButton(), Qt::LeftButton);
  EXPECT_EQ(view->keyLightPosition(), 1);
  EXPECT_TRUE(sameIcon(p->compassButton()->icon(), image("EarthTR.png"), QSize(48, 48)));
  // A radio button clicked directly.
  clickIndicator(p->positionButton(LightsPage::B));
  EXPECT_EQ(view->keyLightPosition(), 4);
  EXPECT_TRUE(sameIcon(p->compassButton()->icon(), image("EarthB.png"), QSize(48, 48)));
}

TEST_F(LumbrixWindowPages, ALightsPageBuiltBeforeTheViewsFirstSetUpShowsDefaultsAndWritesNothing) {
  // A second main window whose view has never been shown: it has no lights yet.
  auto unshown = std::make_unique<MainWindow>();
  lumbrix::state().mainWindow = unshown.get();
  {
    LightsPage early(nullptr);
    EXPECT_FALSE(early.sunCheckBox()->isChecked());
    EXPECT_FALSE(early.keyCheckBox()->isChecked());
    QTest::mouseClick(early.lightSettingsPanel()->onOffButton(0), Qt::LeftButton);
    EXPECT_TRUE(early.lightSettingsPanel()->lights()[0].isOn());
    early.sunCheckBox()->setChecked(true);
  }
  lumbrix::state().mainWindow = window;
  unshown.reset();
  EXPECT_FALSE(view->light(1).isOn());
  EXPECT_FALSE(view->light(3).isOn());
}

// ---- the table of user lights --------------------------------------------------------------

TEST_F(LumbrixWindowPages, TheOnOffButtonOfRowTwoSwitchesViewLightFourAndAppliesEveryRow) {
  LMX::Light first = view->light(3);
  first.setPosition(LMX::Vector4Df(3840, -768, 0, 1));
  view->setLight(3, first);
  auto* p = showPage<LightsPage>();
  LightSettingsPanel* panel = p->lightSettingsPanel();
  ASSERT_EQ(panel->rowCount(), 5);
  EXPECT_EQ(panel->lightsGroup()->height(), 150);
  EXPECT_EQ(panel->xEdit(0)->text(), "10");
  EXPECT_EQ(panel->yEdit(0)->text(), "-2");
  for (int row = 0; row < 5; ++row) {
    EXPECT_FALSE(panel->onOffButton(row)->isChecked());
    EXPECT_TRUE(sameIcon(panel->onOffButton(row)->icon(), image("lightOff.png"), QSize(15, 15))) << row;
  }

  // A name typed in row 5 waits for the next apply.
  typeInto(panel->nameEdit(4), QStringLiteral("Porch"));
  EXPECT_NE(view->light(7).name(), "Porch");

  const int before = paints->paints;
  QTest::mouseClick(panel->onOffButton(1), Qt::LeftButton);
  EXPECT_TRUE(view->light(4).isOn());
  for (int i : {3, 5, 6, 7}) EXPECT_FALSE(view->light(i).isOn()) << i;
  EXPECT_TRUE(sameIcon(panel->onOffButton(1)->icon(), image("lightOn.png"), QSize(15, 15)));
  EXPECT_TRUE(sameIcon(panel->onOffButton(0)->icon(), image("lightOff.png"), QSize(15, 15)));
  EXPECT_EQ(view->light(7).name(), "Porch");
  EXPECT_FLOAT_EQ(view->light(3).position().x, 3840);
  EXPECT_FLOAT_EQ(view->light(3).position().w, 1);
  expectRepaint(before);

  QTest::mouseClick(panel->onOffButton(1), Qt::LeftButton);
  EXPECT_FALSE(view->light(4).isOn());
  EXPECT_TRUE(sameIcon(panel->onOffButton(1)->icon(), image("lightOff.png"), QSize(15, 15)));
}

TEST_F(LumbrixWindowPages, PositionsAreTypedInTheHostUnitAndTheMarkerBoxFollows) {
  ASSERT_DOUBLE_EQ(config->lengthFactor(), 384.0);
  auto* p = showPage<LightsPage>();
  LightSettingsPanel* panel = p->lightSettingsPanel();
  const int before = paints->paints;
  typeInto(panel->xEdit(0), QStringLiteral("2.5"));
  EXPECT_FLOAT_EQ(view->light(3).position().x, 960);
  expectRepaint(before);
  typeInto(panel->zEdit(2), QStringLiteral("-1"));
  EXPECT_FLOAT_EQ(view->light(5).position().z, -384);

  // Text that is no number reaches the view as 0 at the next apply.
  panel->yEdit(0)->setText(QStringLiteral("abc"));
  EXPECT_TRUE(view->showLightMarkers());
  clickIndicator(panel->markerCheckBox());
  EXPECT_FALSE(view->showLightMarkers());
  EXPECT_FLOAT_EQ(view->light(3).position().y, 0);
  EXPECT_FLOAT_EQ(view->light(3).position().x, 960);
}

TEST_F(LumbrixWindowPages, AColourChosenForALightIsStoredOpaqueAndACancelKeepsTheOldOne) {
  auto* p = showPage<LightsPage>();
  LightSettingsPanel* panel = p->lightSettingsPanel();
  {
    DialogAnswer<QColorDialog> answer([](QColorDialog* d) {
      d->setCurrentColor(QColor(0, 255, 0, 128));
      d->accept();
    });
    QTest::mouseClick(panel->colourButton(2), Qt::LeftButton);
    EXPECT_EQ(answer.answered, 1);
  }
  const LMX::Color green = view->light(5).diffuse();
  EXPECT_EQ(green, LMX::Color(0, 1, 0, 1));
  EXPECT_EQ(panel->colourButton(2)->styleSheet(), "background-color: #00ff00");
  EXPECT_EQ(view->light(4).diffuse(), LMX::Color(0, 0, 0, 1));
  {
    DialogAnswer<QColorDialog> answer([](QColorDialog* d) {
      d->setCurrentColor(Qt::blue);
      d->reject();
    });
    QTest::mouseClick(panel->colourButton(2), Qt::LeftButton);
    EXPECT_EQ(answer.answered, 1);
  }
  EXPECT_EQ(view->light(5).diffuse(), LMX::Color(0, 1, 0, 1));
  EXPECT_EQ(panel->colourButton(2)->styleSheet(), "background-color: #00ff00");
}

TEST_F(LumbrixWindowPages, CancellingTheTableBringsBackTheSavedNamesAndPositions) {
  auto* p = showPage<LightsPage>();
  LightSettingsPanel* panel = p->lightSettingsPanel();
  const LMX::Light saved = view->light(3);
  typeInto(panel->nameEdit(0), QStringLiteral("Desk"));
  typeInto(panel->xEdit(0), QStringLiteral("7"));
  QTest::mouseClick(panel->onOffButton(0), Qt::LeftButton);
  ASSERT_EQ(view->light(3).name(), "Desk");
  ASSERT_FLOAT_EQ(view->light(3).position().x, 7 * 384);

  panel->cancelSlot();
  EXPECT_EQ(view->light(3).name(), saved.name());
  EXPECT_FLOAT_EQ(view->light(3).position().x, saved.position().x);
  EXPECT_EQ(view->light(3).isOn(), saved.isOn());
  EXPECT_EQ(panel->nameEdit(0)->text(), QString::fromStdString(saved.name()));
  EXPECT_EQ(panel->xEdit(0)->text(), "0");
  EXPECT_FALSE(panel->onOffButton(0)->isChecked());
}

TEST_F(LumbrixWindowPages, RestoringTheDefaultLightsRefillsTheTableFromTheView) {
  auto* p = showPage<LightsPage>();
  LightSettingsPanel* panel = p->lightSettingsPanel();
  typeInto(panel->nameEdit(1), QStringLiteral("Lamp"));
  typeInto(panel->yEdit(1), QStringLiteral("3"));
  QTest::mouseClick(panel->onOffButton(1), Qt::LeftButton);
  ASSERT_TRUE(view->light(4).isOn());
  panel->restoreDefaultSlot();
  for (int i = 3; i < 8; ++i) {
    EXPECT_FALSE(view->light(i).isOn()) << i;
    EXPECT_FLOAT_EQ(view->light(i).position().y, 0) << i;
  }
  EXPECT_NE(view->light(4).name(), "Lamp");
  EXPECT_EQ(panel->nameEdit(1)->text(), QString::fromStdString(view->light(4).name()));
  EXPECT_EQ(panel->yEdit(1)->text(), "0");
  EXPECT_FALSE(panel->onOffButton(1)->isChecked());
  EXPECT_TRUE(view->light(0).isOn());  // the filler light is on again by default
}

// ---- ground plane page ---------------------------------------------------------------------

TEST_F(LumbrixWindowPages, TheGroundPlaneHeightIsShownAndTypedInTheHostUnit) {
  view->setGroundPlaneHeight(3840);
  view->setGroundPlaneAtBase(false);
  auto* p = showPage<GroundPlanePage>();
  EXPECT_EQ(p->heightEdit()->text(), "10");
  EXPECT_FALSE(p->atBaseCheckBox()->isChecked());
  EXPECT_TRUE(p->heightEdit()->isEnabled());
  EXPECT_FLOAT_EQ(view->groundPlaneHeight(), 3840);

  const int before = paints->paints;
  typeInto(p->heightEdit(), QStringLiteral("2.5"));
  EXPECT_FLOAT_EQ(view->groundPlaneHeight(), 960);
  expectRepaint(before);

  // At base: the typed height is stored once more and the widgets go grey;
  // off again: they come back and the height stays.
  p->heightEdit()->setText(QStringLiteral("4"));
  clickIndicator(p->atBaseCheckBox());
  EXPECT_TRUE(view->groundPlaneAtBase());
  EXPECT_FLOAT_EQ(view->groundPlaneHeight(), 1536);
  EXPECT_FALSE(p->heightEdit()->isEnabled());
  EXPECT_FALSE(p->heightLabel()->isEnabled());
  EXPECT_FALSE(p->unitLabel()->isEnabled());
  clickIndicator(p->atBaseCheckBox());
  EXPECT_FALSE(view->groundPlaneAtBase());
  EXPECT_TRUE(p->heightEdit()->isEnabled());
  EXPECT_FLOAT_EQ(view->groundPlaneHeight(), 1536);

  // An emptied height goes in as 0 with the next check at base.
  p->heightEdit()->clear();
  clickIndicator(p->atBaseCheckBox());
  EXPECT_FLOAT_EQ(view->groundPlaneHeight(), 0);
}

TEST_F(LumbrixWindowPages, TheGroundPlaneIsShownEnlargedAndItsFactorTakesTwoDecimals) {
  auto* p = showPage<GroundPlanePage>();
  EXPECT_FALSE(p->displayCheckBox()->isChecked());
  EXPECT_EQ(p->enlargementEdit()->text(), "4");
  EXPECT_EQ(p->materialFileEdit()->text(), view->groundPlaneMaterialFile());
  // At base from the start: the height widgets are grey.
  EXPECT_FALSE(p->heightEdit()->isEnabled());

  clickIndicator(p->displayCheckBox());
  EXPECT_TRUE(view->model().groundPlane()->isVisible());
  EXPECT_TRUE(p->enlargementGroup()->isEnabled());
  const float maxDim = view->model().boundingBox().maxDim();
  typeInto(p->enlargementEdit(), QStringLiteral("2.555"));
  EXPECT_EQ(p->enlargementEdit()->text(), "2.55");
  EXPECT_FLOAT_EQ(view->groundPlaneEnlargement(), 2.55f);
  EXPECT_FLOAT_EQ(view->model().groundPlane()->side(), maxDim * 2.55f);
  // Beyond the range: no final input, nothing reaches the view.
  typeInto(p->enlargementEdit(), QStringLiteral("5000"));
  EXPECT_FLOAT_EQ(view->groundPlaneEnlargement(), 2.55f);

  clickIndicator(p->displayCheckBox());
  EXPECT_FALSE(view->model().groundPlane()->isVisible());
  EXPECT_FALSE(p->enlargementGroup()->isEnabled());
  EXPECT_FALSE(p->heightGroup()->isEnabled());
  EXPECT_FALSE(p->materialGroup()->isEnabled());
}

TEST_F(LumbrixWindowPages, TheMaterialIsChosenInTheHostsMaterialsFolder) {
  writeFile("Materials/Test/Red.ini", "[Material]\nName=Red\n[Red]\nkdiffus=1\nalpha=0\nRGBDiffus=1,0,0\n");
  auto* p = showPage<GroundPlanePage>();
  const QString kept = view->groundPlaneMaterialFile();
  QString startFolder;
  {
    DialogAnswer<QFileDialog> answer([&](QFileDialog* d) {
      startFolder = d->directory().absolutePath();
      d->reject();
    });
    QTest::mouseClick(p->materialButton(), Qt::LeftButton);
    EXPECT_EQ(answer.answered, 1);
  }
  EXPECT_EQ(startFolder, QDir(QString::fromStdString(nativePath("Materials"))).absolutePath());
  EXPECT_EQ(view->groundPlaneMaterialFile(), kept);
  EXPECT_EQ(p->materialFileEdit()->text(), kept);
  EXPECT_TRUE(p->chosenMaterialFile().isEmpty());

  const QString red = QString::fromStdString(nativePath("Materials/Test/Red.ini"));
  {
    DialogAnswer<QFileDialog> answer([&](QFileDialog* d) {
      chooseFile(d, red);
    });
    QTest::mouseClick(p->materialButton(), Qt::LeftButton);
    EXPECT_EQ(answer.answered, 1);
    EXPECT_EQ(answer.boxes, QStringList());
  }
  EXPECT_EQ(view->groundPlaneMaterialFile(), red);
  EXPECT_EQ(p->materialFileEdit()->text(), red);
  EXPECT_EQ(p->chosenMaterialFile(), red);
  EXPECT_EQ(view->model().groundPlane()->material().diffuse(), LMX::Color(1, 0, 0, 1));
}

// ---- background page -----------------------------------------------------------------------

TEST_F(LumbrixWindowPages, ARedPlainColourShowsOnItsButtonAndTheViewClearsToRed) {
  auto* p = showPage<BackgroundPage>();
  EXPECT_TRUE(p->gradientRadioButton()->isChecked());
  EXPECT_EQ(p->topColourButton()->styleSheet(), "background-color: #ffffff");
  EXPECT_EQ(p->bottomColourButton()->styleSheet(), "background-color: #000064");
  EXPECT_EQ(p->pictureButton()->styleSheet(), "background-color: white");
  {
    DialogAnswer<QColorDialog> answer([](QColorDialog* d) {
      d->setCurrentColor(Qt::red);
      d->accept();
    });
    QTest::mouseClick(p->plainColourButton(), Qt::LeftButton);
    EXPECT_EQ(answer.answered, 1);
  }
  EXPECT_EQ(p->plainColourButton()->styleSheet(), "background-color: #ff0000");
  EXPECT_EQ(view->backgroundColour(), QColor(Qt::red));
  EXPECT_EQ(view->backgroundMode(), 1);  // the colour alone does not switch the mode

  const int before = paints->paints;
  clickIndicator(p->plainColourRadioButton());
  EXPECT_EQ(view->backgroundMode(), 0);
  expectRepaint(before);
  const QImage frame = view->grabFramebuffer();
  for (QPoint at : {QPoint(2, 2), QPoint(frame.width() - 3, frame.height() - 3), QPoint(2, frame.height() - 3)})
    EXPECT_TRUE(nearColour(frame.pixel(at), 255, 0, 0)) << at.x() << "," << at.y() << " "
                                                        << QColor(frame.pixel(at)).name().toStdString();
}

TEST_F(LumbrixWindowPages, TheRadioButtonsSetTheModeAndAnUnknownModeChecksNone) {
  view->setBackgroundMode(2);
  auto* p = showPage<BackgroundPage>();
  EXPECT_FALSE(p->gradientRadioButton()->isChecked());
  EXPECT_FALSE(p->plainColourRadioButton()->isChecked());
  EXPECT_FALSE(p->pictureRadioButton()->isChecked());
  EXPECT_EQ(view->backgroundMode(), 2);  // building the page changes nothing
  const struct {
    QRadioButton* button;
    int mode;
  } cases[] = {{p->pictureRadioButton(), 3}, {p->gradientRadioButton(), 1}, {p->plainColourRadioButton(), 0}};
  for (const auto& c : cases) {
    const int before = paints->paints;
    clickIndicator(c.button);
    EXPECT_EQ(view->backgroundMode(), c.mode);
    expectRepaint(before);
  }
}

TEST_F(LumbrixWindowPages, APictureIsChosenForTheBackgroundAndAnUnreadableOneGivesNone) {
  auto* p = showPage<BackgroundPage>();
  const QString keptFile = view->backgroundImageFile();
  {
    DialogAnswer<QFileDialog> answer([](QFileDialog* d) { d->reject(); });
    QTest::mouseClick(p->pictureButton(), Qt::LeftButton);
    EXPECT_EQ(answer.answered, 1);
  }
  EXPECT_EQ(view->backgroundImageFile(), keptFile);
  EXPECT_EQ(p->pictureFileEdit()->text(), keptFile);

  QImage sky(16, 8, QImage::Format_RGB32);
  sky.fill(QColor(0, 200, 0));
  const QString skyFile = QString::fromStdString(nativePath("sky.png"));
  ASSERT_TRUE(sky.save(skyFile));
  writeFile("broken.png", "not a picture");
  const QString brokenFile = QString::fromStdString(nativePath("broken.png"));
  const struct {
    QString file;
    bool readable;
  } cases[] = {{skyFile, true}, {brokenFile, false}};
  for (const auto& c : cases) {
    {
      DialogAnswer<QFileDialog> answer([&](QFileDialog* d) {
        chooseFile(d, c.file);
      });
      QTest::mouseClick(p->pictureButton(), Qt::LeftButton);
      EXPECT_EQ(answer.answered, 1);
      EXPECT_EQ(answer.boxes, QStringList());
    }
    EXPECT_EQ(view->backgroundImageFile(), c.file);
    EXPECT_EQ(p->pictureFileEdit()->text(), c.file);
    EXPECT_EQ(!view->backgroundImage().isNull(), c.readable) << c.file.toStdString();
  }
  // The view still draws in picture mode with no picture.
  clickIndicator(p->pictureRadioButton());
  EXPECT_EQ(view->backgroundMode(), 3);
  EXPECT_FALSE(view->grabFramebuffer().isNull());
}

// ---- slots and texts -----------------------------------------------------------------------

TEST_F(LumbrixWindowPages, ThePagesOfferTheirSlotsByName) {
  LightsPage lights(nullptr);
  GroundPlanePage ground(nullptr);
  BackgroundPage background(nullptr);
  const struct {
    const QObject* object;
    QStringList slots;
  } cases[] = {
      {&lights,
       {"sunLightOnCBToggleSlot", "sunLtIntensityChangedSlot", "keyLightOnCBToggleSlot", "keyLightPosChangedSlot",
        "keyLightPosImageClickedSlot", "keyLtIntensityChangedSlot", "globalAmbLightIntensityChangedSlot",
        "fillerLightIntensityChangedSlot"}},
      {lights.lightSettingsPanel(),
       {"lightOnOffClickedSlot", "setLightColSlot", "okSlot", "applySlot", "restoreDefaultSlot", "cancelSlot"}},
      {&ground,
       {"toggleGroundPlaneDisplaySlot", "setEnlargementFacSlot", "groundPlaneAtBaseCBToggledSlot",
        "setGroundPlaneHeightSlot", "materialTBClickedSlot"}},
      {&background,
       {"setTopColSlot", "setBottomColSlot", "setBackGroundColSlot", "setBackGroundImageSlot", "toggleBackGroundSlot"}},
  };
  for (const auto& c : cases) {
    const QMetaObject* meta = c.object->metaObject();
    QStringList found;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
      if (meta->method(i).methodType() == QMetaMethod::Slot) found << QString::fromLatin1(meta->method(i).name());
    EXPECT_EQ(found, c.slots) << meta->className();
  }
}

TEST_F(LumbrixWindowPages, RetranslatingTakesTheReloadedTextsAndTheViewsCurrentValues) {
  auto* lights = new LightsPage(nullptr);
  std::unique_ptr<QWidget> keepLights(lights);
  auto* ground = new GroundPlanePage(nullptr);
  std::unique_ptr<QWidget> keepGround(ground);
  auto* background = new BackgroundPage(nullptr);
  std::unique_ptr<QWidget> keepBackground(background);

  // Every message the three windows show gets a new text and tip.
  const QString file = QString::fromStdString(nativePath("Lumbrix/NX/Support Files/messages.txt"));
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
  in.close();
  for (int n : {45, 46, 47, 49, 51, 52, 53, 54, 55, 56, 57, 162, 163, 164, 165, 166, 168, 169, 170, 171, 172, 173, 174,
                175, 176, 272, 273, 274})
    lines[n] = QStringLiteral("%1|New %1|Tip %1").arg(n);
  writeFile("Lumbrix/NX/Support Files/messages.txt", lines.join(QLatin1Char('\n')).toStdString());
  ASSERT_TRUE(config->readMessageFile());
  view->setGroundPlaneHeight(768);
  view->setGroundPlaneEnlargement(1.5f);
  view->setGroundPlaneMaterialFile(QStringLiteral("Stone/Grey.ini"));

  LightSettingsPanel* panel = lights->lightSettingsPanel();
  panel->retranslate();
  EXPECT_EQ(panel->markerCheckBox()->text(), "New 45");
  EXPECT_EQ(panel->windowTitle(), "New 47");
  EXPECT_EQ(panel->lightsGroup()->title(), "New 57");
  QStringList headers;
  for (QLabel* l : panel->lightsGroup()->findChildren<QLabel*>())
    if (l->text().startsWith(QStringLiteral("<b>New"))) headers << l->text();
  EXPECT_TRUE(headers.contains("<b>New 53</b> " + config->lengthUnitLabel())) << headers.join(",").toStdString();
  EXPECT_TRUE(headers.contains("<b>New 51</b>")) << headers.join(",").toStdString();

  ground->retranslate();
  EXPECT_EQ(ground->displayCheckBox()->text(), "New 162");
  EXPECT_EQ(ground->atBaseCheckBox()->text(), "New 165");
  EXPECT_EQ(ground->heightGroup()->title(), "New 168");
  EXPECT_EQ(ground->materialButton()->toolTip(), "Tip 170");
  EXPECT_EQ(ground->heightEdit()->text(), "2");
  EXPECT_EQ(ground->enlargementEdit()->text(), "1.5");
  EXPECT_EQ(ground->materialFileEdit()->text(), "Stone/Grey.ini");

  background->retranslate();
  EXPECT_EQ(background->gradientRadioButton()->text(), "New 272");
  EXPECT_EQ(background->plainColourRadioButton()->text(), "New 172");
  EXPECT_EQ(background->pictureRadioButton()->text(), "New 173");
  EXPECT_EQ(background->plainColourButton()->toolTip(), "Tip 174");
  EXPECT_EQ(background->pictureButton()->toolTip(), "Tip 175");
  bool topLabel = false;
  for (QLabel* l : background->findChildren<QLabel*>()) topLabel |= l->text() == "\tNew 273:";
  EXPECT_TRUE(topLabel);
}

// A light switched on the Lights page goes into the view's own GL state,
// also while another context of the window is current (a panel's, or the
// compass's, drawn last).
TEST_F(LumbrixWindowPages, ALightSwitchedOnTheLightsPageReachesTheViewWhileAnotherContextIsCurrent) {
  LMX::Light key = view->light(2);
  key.setOn(true);
  view->setLight(2, key);
  auto* p = showPage<LightsPage>();
  ASSERT_TRUE(p->keyCheckBox()->isChecked());
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext other;
  ASSERT_TRUE(other.create());
  ASSERT_TRUE(other.makeCurrent(&surface));
  glEnable(GL_LIGHT2);
  clickIndicator(p->keyCheckBox());
  ASSERT_FALSE(view->light(2).isOn());
  EXPECT_EQ(QOpenGLContext::currentContext(), &other) << "the other context is current again";
  view->makeCurrent();
  EXPECT_FALSE(glIsEnabled(GL_LIGHT2)) << "the view's key light is off";
  view->doneCurrent();
  ASSERT_TRUE(other.makeCurrent(&surface));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2)) << "the other context is left as it was";
  other.doneCurrent();
}

}  // namespace lumbrix_pages_test
