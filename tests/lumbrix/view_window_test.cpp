// The plug-in's main window around its 3D view, on the X server's OpenGL:
// the launch on a drawing holding a box (menus, toolbars, the first frame),
// and a window of this program's own around a box model driven by Qt's
// mouse, wheel and key events and by its menu actions, checked by the
// camera's matrices and the view's pixels.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QOpenGLWidget>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/db_errors.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/streams.h"
#include "lmx_scene.h"
#include "lumbrix/core/host_api.h"
#include "lumbrix/core/pan_zoom_rotate_widget.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window.h"
#include "lumbrix/import/saved_view.h"
#include "lumbrix/view/graphics_panel.h"
#include "lumbrix/view/view_matrix.h"
#include "macro/api/api_exports.h"
#include "support/lumbrix_plugin.h"
#include "support/real_window.h"

namespace {

using lumbrix::GraphicsPanel;
using lumbrix::MainWindow;
namespace vm = lumbrix::viewmatrix;

bool nearColour(QRgb c, int r, int g, int b, int tolerance = 3) {
  return std::abs(qRed(c) - r) <= tolerance && std::abs(qGreen(c) - g) <= tolerance && std::abs(qBlue(c) - b) <= tolerance;
}

// Red stands out: the box's faces, whatever the light on them.
bool reddish(QRgb c) { return qRed(c) > 60 && qRed(c) > 2 * qGreen(c) && qRed(c) > 2 * qBlue(c); }

// The smallest rectangle holding every reddish pixel; empty without one.
QRect redArea(const QImage& image) {
  QRect area;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (reddish(image.pixel(x, y))) area |= QRect(x, y, 1, 1);
  return area;
}

QAction* actionNamed(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->text() == text) return a;
    if (a->menu())
      if (QAction* inner = actionNamed(a->menu(), text)) return inner;
  }
  return nullptr;
}

QMenu* menuNamed(QMainWindow* w, const QString& title) {
  for (QAction* a : w->menuBar()->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

// ---- the launch on a drawing holding a box ------------------------------------------------

class LumbrixWindowLaunch : public krvn::test::LumbrixPluginTest {
 protected:
  void SetUp() override {
    LumbrixPluginTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(krvn::addrSpcCreate("drawing", &space, &stream));
    krvn::SetActiveAddrSpace(&space);
    krvn::entprops_init(krvn::StateRec.props);
    krvn::LyrRecord layer;
    ASSERT_EQ(krvn::lyr_new(layer), 0);
    layer.color = krvn::RGBtoKRVNRGB(0x0000FF);  // red, as the box
    krvn::lyr_put(layer);
    krvn::SetSavevarCurrentLayer(layer.addr);
    krvn::EntRecord box;
    krvn::ent_init(box, krvn::kEntBox);
    box.box.corners[0] = {0, 0, 0};
    box.box.corners[1] = {3000, 0, 0};
    box.box.corners[2] = {0, 2000, 0};
    box.box.corners[3] = {0, 0, 1500};
    box.color = krvn::RGBtoKRVNRGB(0x0000FF);  // red
    ASSERT_TRUE(krvn::ent_add2lyr(box, krvn::StateRec.props, layer.addr));
  }
  void TearDown() override {
    krvn::SetActiveAddrSpace(nullptr);
    krvn::addrSpcClose(&space, false, false);
    LumbrixPluginTest::TearDown();
  }
  krvn::TKVMemoryStream stream;
  krvn::TKVAddrSpace space;
};

TEST_F(LumbrixWindowLaunch, TheWindowShowsItsMenusToolbarsAndTheBoxOnTheGradient) {
  QStringList menus, toolbars;
  QImage frame;
  bool centralIsView = false;
  LaunchSetup setup;
  setup.launchMode = 7;  // outside 0..2: the whole drawing
  const int32_t code = launch(setup, {[&](QMainWindow* w) {
                                       for (QAction* a : w->menuBar()->actions()) menus << a->text();
                                       QList<QToolBar*> bars = w->findChildren<QToolBar*>();
                                       std::sort(bars.begin(), bars.end(), [](QToolBar* a, QToolBar* b) {
                                         return a->geometry().x() < b->geometry().x();
                                       });
                                       for (QToolBar* b : bars) toolbars << b->objectName();
                                       auto* view = qobject_cast<QOpenGLWidget*>(w->centralWidget());
                                       centralIsView = view != nullptr;
                                       if (view) frame = view->grabFramebuffer();
                                     }});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(menus, QStringList({"File", "View", "Shadow study", "Review", "Help"}));
  EXPECT_EQ(toolbars, QStringList({"fileTB", "viewTB", "parallelPerstectiveTB", "renderModeTB", "layerManagerTB",
                                   "shadowStudyTB", "savedViewsTB", "zoomTB", "rotateTB", "reviewTB"}));
  ASSERT_TRUE(centralIsView);
  ASSERT_FALSE(frame.isNull());
  const QRgb centre = frame.pixel(frame.width() / 2, frame.height() / 2);
  EXPECT_TRUE(reddish(centre)) << QColor(centre).name().toStdString();
  for (int x : {0, frame.width() / 5, frame.width() - 1})
    EXPECT_TRUE(nearColour(frame.pixel(x, frame.height() - 1), 0, 0, 100)) << x;
}

// The drawing's saved views come with the import, which runs when the view
// first shows, after the window was set up: the views combo lists them.
TEST_F(LumbrixWindowLaunch, TheDrawingsSavedViewsAreListed) {
  krvn::RegisterProgramExports();
  lumbrix::bindHostApi(krvn::TheKrvnHost());
  std::vector<lumbrix::SavedView> views(2);
  views[0].setName("Street");
  views[1].setName("garden");
  lumbrix::writeSavedViews(views);
  QStringList listed;
  LaunchSetup setup;
  // The window comes from the module's own copy of the plug-in: its combo
  // is found by what the user reads on it, its tool tip.
  const int32_t code = launch(setup, {[&](QMainWindow* w) {
                                       for (QComboBox* combo : w->findChildren<QComboBox*>())
                                         if (combo->toolTip() == QStringLiteral("Saved views"))
                                           for (int i = 0; i < combo->count(); ++i) listed << combo->itemText(i);
                                     }});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(listed, QStringList({"garden", "Street"}));  // by lower-case name
}

// What the user sees is the window on the screen, not a frame rendered on
// request: a view whose first frame is drawn before its window shows stays
// black there.
TEST_F(LumbrixWindowLaunch, TheScreenShowsTheBoxOnTheGradient) {
  QImage shown;
  QPoint centre, bottom;
  LaunchSetup setup;
  const int32_t code = launch(setup, {[&](QMainWindow* w) {
                                       auto* view = qobject_cast<QOpenGLWidget*>(w->centralWidget());
                                       if (!view || !w->screen()) return;
                                       centre = view->mapTo(w, view->rect().center());
                                       bottom = view->mapTo(w, QPoint(view->width() / 5, view->height() - 2));
                                       // The server shows the frame a little after Qt composed it.
                                       for (int i = 0; i < 100; ++i) {
                                         QTest::qWait(50);
                                         shown = w->screen()->grabWindow(w->winId()).toImage();
                                         if (!shown.isNull() && shown.rect().contains(centre) && reddish(shown.pixel(centre))) break;
                                       }
                                     }});
  EXPECT_EQ(code, 0);
  ASSERT_FALSE(shown.isNull());
  ASSERT_TRUE(shown.rect().contains(centre) && shown.rect().contains(bottom));
  EXPECT_TRUE(reddish(shown.pixel(centre))) << QColor(shown.pixel(centre)).name().toStdString();
  EXPECT_TRUE(nearColour(shown.pixel(bottom), 0, 0, 100, 12)) << QColor(shown.pixel(bottom)).name().toStdString();
}

// The program's own API, but the first read of the drawing's layers raises
// what a page of the drawing that cannot be loaded raises.
void firstLayerUnreadable(krvn::lgl_addr*) {
  throw krvn::EKorvaneInvalidOperation(krvn::DbErrText(krvn::kDbErrLoadPage), false, krvn::kDbErrLoadPage);
}

KrvnHostFn lookupWithUnreadableDrawing(const char* name) {
  if (std::string_view(name) == "lyr_first_C") return reinterpret_cast<KrvnHostFn>(&firstLayerUnreadable);
  return krvn::TheKrvnHost()->lookup(name);
}

// The drawing is read when the view first shows, inside one of its own
// events; its error still ends the run as the launch's own errors do.
TEST_F(LumbrixWindowLaunch, ADrawingThatCannotBeReadEndsTheRunInAFatalError) {
  const KrvnHost host{sizeof(KrvnHost), &lookupWithUnreadableDrawing};
  LaunchSetup setup;
  setup.host = &host;
  EXPECT_EQ(launch(setup), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Fatal Error");
  EXPECT_EQ(boxes[0].text, "Run time exception: " + krvn::DbErrText(krvn::kDbErrLoadPage));
  const std::string log = logText();
  const std::string last = "\nClosing Lumbrix";
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
  // The run's settings and saved views of a drawing it never read are not
  // written back.
  EXPECT_EQ(log.find("\nWriting "), std::string::npos) << log;
}

// ---- a window of this program's own around a box ------------------------------------------

class LumbrixViewWindow : public krvn::test::KrvnTest {
 protected:
  // The window's toolbars set its least width; the view takes what they leave.
  static constexpr int kWindowWidth = 1260, kWindowHeight = 900;

  void SetUp() override {
    KrvnTest::SetUp();
    krvn::test::EnsureApplication();
    config = krvn::test::MakeLumbrixConfig(programDirNative());
    window = new MainWindow;
    lumbrix::state().mainWindow = window;
    view = window->graphicsPanel();
    buildModel(view->model());
    ASSERT_TRUE(window->initialize());
    window->resize(kWindowWidth, kWindowHeight);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Without a window manager the server can miss a request to activate
    // while the last test's window goes: ask again, as a user clicks again.
    ASSERT_TRUE(krvn::test::ShowActive(window));
    view->setFocus();
    QTest::qWait(50);
    kWidth = view->width();
    kHeight = view->height();
    ASSERT_GT(kWidth, 800);
    ASSERT_GT(kHeight, 600);
    QApplication::processEvents();
  }
  void TearDown() override {
    delete window;
    lumbrix::state().mainWindow = nullptr;
    lumbrix::state().config = nullptr;
    config.reset();
    KrvnTest::TearDown();
  }

  // A red box 3000 x 1500 x 1000 on layer 0.
  virtual void buildModel(LMX::Model& model) {
    lmxtest::addRedBox(model).setEdgeColor(LMX::Color(0, 0, 0, 1));
  }

  QImage frame() const { return view->grabFramebuffer(); }
  QAction* viewAction(const QString& text) const {
    QAction* a = actionNamed(menuNamed(window, "View"), text);
    EXPECT_NE(a, nullptr) << text.toStdString();
    return a;
  }
  void wheel(QPoint at, int delta) {
    QWheelEvent e(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &e);
  }
  static void expectMatrix(const vm::Matrix& actual, const vm::Matrix& expected, const char* what) {
    for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6 * (1 + std::fabs(expected[i]))) << what << " " << i;
  }
  static bool finiteMatrix(const vm::Matrix& m) {
    return std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); });
  }

  int kWidth = 0, kHeight = 0;
  std::unique_ptr<lumbrix::PluginConfig> config;
  MainWindow* window = nullptr;
  GraphicsPanel* view = nullptr;
};

TEST_F(LumbrixViewWindow, TheViewHasItsFortySixSlotsInOrderAndTheFirstFrameIsIsometric) {
  const char* names[] = {"_wheelEventStoppedSlot", "isometricViewSlot", "frontViewSlot", "backViewSlot", "topViewSlot",
                         "bottomViewSlot", "rHandViewSlot", "lHandViewSlot", "customViewSlot", "sunsEyeViewSlot",
                         "orthoPerspectiveSlot", "incrementFOVSlot", "decrementFOVSlot", "fixedDistanceToggleSlot",
                         "drawModelBoundingBoxSlot", "checkFaceWindingSlot", "drawFaceNormalsSlot",
                         "drawVertexNormalsSlot", "drawPositiveNormalsSlot", "drawNegativeNormalsSlot",
                         "rotate_Z_CCWSlot", "rotate_Z_CWSlot", "rotate_X_CCWSlot", "rotate_X_CWSlot",
                         "setRenderModeSlot", "enableSmoothingSlot", "edge_useEdgeColorSlot", "edge_useEntityColorSlot",
                         "setEdgeColorSlot", "setEdgeWidthSlot", "pzrButtonPressEventSlot",
                         "pzrButtonReleaseEventSlot", "showPanZoomRotateWidgetSlot", "animateSlot",
                         "updateSunPositionSlot", "enableShadowStudySlot", "enableShadowsSlot", "toggleFPSDisplaySlot",
                         "zoomExtentsSlot", "zoomWindowSlot", "addViewSlot", "addView_OKSlot", "addView_CancelSlot",
                         "updateViewSlot", "deleteViewSlot", "displayViewSlot"};
  const QMetaObject* meta = view->metaObject();
  ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 46);
  for (int i = 0; i < 46; ++i) EXPECT_EQ(meta->method(meta->methodOffset() + i).name(), names[i]) << i;
  EXPECT_EQ(view->sizeHint(), QSize(800, 600));
  EXPECT_EQ(view->minimumSizeHint(), QSize(800, 600));
  EXPECT_EQ(window->centralWidget(), view);

  vm::Matrix iso = vm::multiply(vm::translation(0, 0, -1500), vm::rotation(35.264, 1, 0, 0));
  iso = vm::multiply(iso, vm::rotation(45, 0, 1, 0));
  expectMatrix(view->modelViewMatrix(), iso, "isometric");
  // A pixel-sized orthographic volume.
  EXPECT_DOUBLE_EQ(view->orthoVolume().right - view->orthoVolume().left, kWidth);
  EXPECT_DOUBLE_EQ(view->orthoVolume().top - view->orthoVolume().bottom, kHeight);
  const QImage img = frame();
  EXPECT_TRUE(reddish(img.pixel(kWidth / 2, kHeight / 2))) << QColor(img.pixel(kWidth / 2, kHeight / 2)).name().toStdString();
  EXPECT_TRUE(nearColour(img.pixel(2, kHeight - 1), 0, 0, 100));
  EXPECT_TRUE(nearColour(img.pixel(2, 0), 255, 255, 255, 4));
  // The pan/zoom/rotate control keeps 10 pixels from the corner.
  const QWidget* control = view->pzrWidget();
  EXPECT_EQ(control->geometry().bottomRight() + QPoint(11, 11), QPoint(kWidth, kHeight));
}

TEST_F(LumbrixViewWindow, DragsTurnAboutTheDrawingsVerticalPanWithShiftAndTheWheelZoomsAboutTheCursor) {
  // A left drag 90 pixels to the right turns about GL's y axis, the
  // drawing's z axis under the paint transform.
  vm::Matrix before = view->modelViewMatrix();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  QTest::mouseMove(view, QPoint(390, 300));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(390, 300));
  const double angle = 90.0 / (kWidth + 1) * 1800;
  expectMatrix(view->modelViewMatrix(), vm::multiply(before, vm::rotation(angle, 0, 1, 0)), "turn");
  for (const LMX::Part& p : view->model().parts()) EXPECT_EQ(p.renderOptions(), LMX::Shaded);  // restored

  // Shift held: the same drag pans by the pixels in view units.
  before = view->modelViewMatrix();
  QTest::keyPress(view, Qt::Key_Shift, Qt::ShiftModifier);
  QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 300));
  QTest::mouseMove(view, QPoint(340, 330));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(340, 330));
  QTest::keyRelease(view, Qt::Key_Shift, Qt::NoModifier);
  expectMatrix(view->modelViewMatrix(), vm::multiply(vm::translation(40, -30, 0), before), "pan");

  // A notch away from the user zooms out by 1.1, the point under the
  // cursor staying where it is.
  const lumbrix::ViewVolume v0 = view->orthoVolume();
  const QPoint at(200, 500);
  const double px = v0.left + (v0.right - v0.left) * at.x() / kWidth;
  const double py = v0.bottom + (v0.top - v0.bottom) * (kHeight - at.y()) / kHeight;
  wheel(at, 120);
  const lumbrix::ViewVolume v1 = view->orthoVolume();
  EXPECT_NEAR(v1.right - v1.left, 1.1 * (v0.right - v0.left), 1e-6);
  EXPECT_NEAR(v1.top - v1.bottom, 1.1 * (v0.top - v0.bottom), 1e-6);
  EXPECT_NEAR(v1.left + (v1.right - v1.left) * at.x() / kWidth, px, 1e-6);
  EXPECT_NEAR(v1.bottom + (v1.top - v1.bottom) * (kHeight - at.y()) / kHeight, py, 1e-6);
  wheel(at, -120);
  EXPECT_NEAR(view->orthoVolume().right - view->orthoVolume().left, 0.99 * (v0.right - v0.left), 1e-6);
}

TEST_F(LumbrixViewWindow, RightDragsPerspectiveZoomsOddCustomViewsAndTheNorthKey) {
  // Straight sideways counts as not down: zooms out.
  const lumbrix::ViewVolume v0 = view->orthoVolume();
  QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
  QTest::mouseMove(view, QPoint(350, 300));
  QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, QPoint(350, 300));
  EXPECT_NEAR(view->orthoVolume().right - view->orthoVolume().left, 1.1 * (v0.right - v0.left), 1e-6);

  // A zoom in perspective carries the parallel volume along.
  const lumbrix::ViewVolume before = view->orthoVolume();
  window->perspectiveAct->trigger();
  EXPECT_FALSE(view->orthographic());
  wheel(QPoint(kWidth / 2, kHeight / 2), 120);
  window->orthoAct->trigger();
  EXPECT_TRUE(view->orthographic());
  EXPECT_NEAR(view->orthoVolume().right - view->orthoVolume().left, 1.1 * (before.right - before.left), 1e-6);
  EXPECT_NEAR(view->orthoVolume().top - view->orthoVolume().bottom, 1.1 * (before.top - before.bottom), 1e-6);

  // Sixteen values are a matrix; any other count the isometric view.
  vm::Matrix iso = vm::multiply(vm::translation(0, 0, -1500), vm::rotation(35.264, 1, 0, 0));
  iso = vm::multiply(iso, vm::rotation(45, 0, 1, 0));
  view->customViewSlot(std::vector<float>(16, 2.0f));
  expectMatrix(view->modelViewMatrix(), vm::Matrix{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, "custom");
  for (size_t n : {15u, 17u, 0u}) {
    view->customViewSlot(std::vector<float>(n, 2.0f));
    expectMatrix(view->modelViewMatrix(), iso, "not sixteen");
  }

  // F5 held with the study on: a notch turns the north by 10 degrees and
  // does not zoom.
  window->shadowStudyAct->trigger();
  const lumbrix::ViewVolume kept = view->orthoVolume();
  QTest::keyPress(view, Qt::Key_F5);
  wheel(QPoint(400, 300), 120);
  QTest::keyRelease(view, Qt::Key_F5);
  EXPECT_NEAR(view->userNorth(), 10 * 3.14159265358979323846 / 180, 1e-6);
  EXPECT_DOUBLE_EQ(view->orthoVolume().right - view->orthoVolume().left, kept.right - kept.left);
}

TEST_F(LumbrixViewWindow, TopViewShowsThePlan) {
  viewAction("Top view")->trigger();
  expectMatrix(view->modelViewMatrix(), vm::multiply(vm::translation(0, 0, -1500), vm::rotation(90, 1, 0, 0)), "top");
  // The box's 3000 x 1500 plan, scaled to 400 units along its long side.
  const QRect plan = redArea(frame());
  EXPECT_NEAR(plan.width(), 400, 2);
  EXPECT_NEAR(plan.height(), 200, 2);
  EXPECT_NEAR(plan.center().x(), kWidth / 2, 2);
  EXPECT_NEAR(plan.center().y(), kHeight / 2, 2);
}

TEST_F(LumbrixViewWindow, ZoomWindowFitsTheDraggedRectangleAndZoomExtentsShowsTheWholeBox) {
  viewAction("Top view")->trigger();
  QAction* zoomWindow = viewAction("Zoom window");
  zoomWindow->trigger();
  ASSERT_TRUE(view->zoomWindowArmed());
  const lumbrix::ViewVolume v0 = view->orthoVolume();
  // A wide rectangle (fitted by its width) and a tall one (by its height).
  const struct {
    QPoint from, to;
    bool byWidth;
  } cases[] = {{{300, 300}, {500, 340}, true}, {{420, 250}, {450, 450}, false}};
  for (const auto& c : cases) {
    const lumbrix::ViewVolume before = view->orthoVolume();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, c.from);
    QTest::mouseMove(view, c.to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, c.to);
    const double ux = (before.right - before.left) / kWidth, uy = (before.top - before.bottom) / kHeight;
    const double w = 1.05 * (c.to.x() - c.from.x()) * ux, h = 1.05 * (c.to.y() - c.from.y()) * uy;
    const double cx = before.left + ux * (c.from.x() + c.to.x()) / 2;
    const double cy = before.bottom + uy * (kHeight - (c.from.y() + c.to.y()) / 2.0);
    const lumbrix::ViewVolume v = view->orthoVolume();
    const double aspect = static_cast<double>(kWidth) / kHeight;
    EXPECT_NEAR(v.right - v.left, c.byWidth ? w : h * aspect, 1e-6);
    EXPECT_NEAR(v.top - v.bottom, c.byWidth ? w / aspect : h, 1e-6);
    EXPECT_NEAR((v.left + v.right) / 2, cx, 1e-6);
    EXPECT_NEAR((v.bottom + v.top) / 2, cy, 1e-6);
  }
  EXPECT_TRUE(view->zoomWindowArmed());  // stays armed
  // Five pixels or less is no window.
  const lumbrix::ViewVolume kept = view->orthoVolume();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(105, 300));
  EXPECT_DOUBLE_EQ(view->orthoVolume().left, kept.left);
  zoomWindow->trigger();
  EXPECT_FALSE(view->zoomWindowArmed());
  ASSERT_LT(view->orthoVolume().right - view->orthoVolume().left, 0.2 * (v0.right - v0.left));

  // Zoomed in on a corner, the box fills and overflows the view; zoom
  // extents brings the whole of it back inside.
  viewAction("Isometric view")->trigger();
  viewAction("Zoom extents")->trigger();
  const QImage img = frame();
  const QRect box = redArea(img);
  ASSERT_FALSE(box.isEmpty());
  EXPECT_TRUE(QRect(1, 1, kWidth - 2, kHeight - 2).contains(box)) << box.x() << " " << box.y() << " " << box.width()
                                                                  << " " << box.height();
  // Fitted with the margin: the larger relative side fills about 1 / 1.05.
  EXPECT_GT(std::max(box.width() / double(kWidth), box.height() / double(kHeight)), 0.85);
}

TEST_F(LumbrixViewWindow, WireframeLeavesTheFacesUnfilledAndEdgeWidthWidensEveryPartsEdges) {
  LMX::Part second = lmxtest::boxPart({4000, 0, 0}, {4500, 500, 500});
  lmxtest::addPart(view->model(), second, LMX::Color(0.9f, 0.1f, 0.1f));
  view->model().recomputeBoundingBox();
  viewAction("Top view")->trigger();
  const QRect plan = redArea(frame());
  ASSERT_FALSE(plan.isEmpty());
  // Off both diagonals of the big box's top face.
  const QPoint inFace(plan.left() + plan.width() / 6, plan.top() + plan.height() / 2 + plan.height() / 8);
  ASSERT_TRUE(reddish(frame().pixel(inFace)));

  QMenu* viewMenu = menuNamed(window, "View");
  actionNamed(viewMenu, "Wireframe")->trigger();
  for (const LMX::Part& p : view->model().parts()) EXPECT_EQ(p.renderOptions(), LMX::Wireframe);
  EXPECT_FALSE(reddish(frame().pixel(inFace)));

  // Edge widths from the submenu: every part takes it, and a shaded view
  // switches to shaded with edges so that they show.
  actionNamed(viewMenu, "Shaded")->trigger();
  auto edgeRun = [&] {
    // Dark pixels across the big box's left outline, along its middle row.
    const QImage img = frame();
    int dark = 0;
    const int y = plan.center().y() + 7;
    for (int x = plan.left() - 8; x <= plan.left() + 8; ++x)
      if (qRed(img.pixel(x, y)) < 40 && qGreen(img.pixel(x, y)) < 40 && qBlue(img.pixel(x, y)) < 40) ++dark;
    return dark;
  };
  actionNamed(viewMenu, "1 px")->trigger();
  EXPECT_TRUE(window->shadedEdgesAct->isChecked());
  const int thin = edgeRun();
  actionNamed(viewMenu, "3 px")->trigger();
  for (const LMX::Part& p : view->model().parts()) {
    EXPECT_EQ(p.edgeWidth(), 3.0f);
    EXPECT_EQ(p.renderOptions(), LMX::ShadedWithEdges);
  }
  EXPECT_GE(thin, 1);
  EXPECT_GE(edgeRun(), thin + 2);
}

TEST_F(LumbrixViewWindow, ResizesToNothingStormsAndWideFieldsOfViewLeaveTheCameraFinite) {
  // A resize to no pixels and back.
  view->makeCurrent();
  view->resizeGL(0, 0);
  view->resizeGL(kWidth, kHeight);
  view->doneCurrent();
  EXPECT_TRUE(finiteMatrix(view->projectionMatrix()));
  EXPECT_GT(view->orthoVolume().right - view->orthoVolume().left, 0);

  // Wheel storms either way stop at the bounds.
  for (int delta : {120, -120}) {
    for (int i = 0; i < 600; ++i) wheel(QPoint(450, 350), delta);
    const lumbrix::ViewVolume v = view->orthoVolume();
    EXPECT_TRUE(finiteMatrix(view->projectionMatrix())) << delta;
    EXPECT_LE(v.right - v.left, GraphicsPanel::kLargestExtent) << delta;
    EXPECT_GE(v.top - v.bottom, GraphicsPanel::kSmallestExtent) << delta;
  }
  for (int i = 0; i < 300; ++i) wheel(QPoint(450, 350), 120);  // back to a usable size

  // The field of view grows in perspective until it would reach 180 degrees.
  window->perspectiveAct->trigger();
  for (int i = 0; i < 400; ++i) view->incrementFOVSlot();
  const lumbrix::ViewVolume p = view->perspVolume();
  const double fov = 2 * std::atan((p.top - p.bottom) / 2 / p.nearPlane) * 180 / 3.14159265358979323846;
  EXPECT_LT(fov, 180);
  EXPECT_GT(fov, 170);
  for (int i = 0; i < 400; ++i) view->decrementFOVSlot();
  EXPECT_TRUE(finiteMatrix(view->projectionMatrix()));
  EXPECT_TRUE(finiteMatrix(view->modelViewMatrix()));
  EXPECT_TRUE(std::isfinite(view->cameraDistance()));
  EXPECT_GT(view->cameraDistance(), 0);
  // The pan/zoom/rotate control's zoom strip, held for long.
  for (int i = 0; i < 5000; ++i) view->pzrButtonPressEventSlot(6, 0, 1);
  EXPECT_TRUE(finiteMatrix(view->modelViewMatrix()));
}

TEST_F(LumbrixViewWindow, AKeyHeldWhileTheFocusLeavesEndsWithIt) {
  QTest::keyPress(view, Qt::Key_Shift, Qt::ShiftModifier);
  auto* other = new QLineEdit(window);
  other->show();
  other->setFocus();
  QApplication::processEvents();
  view->setFocus();
  QApplication::processEvents();
  // The release went to the other widget: the drag turns, not pans.
  const vm::Matrix before = view->modelViewMatrix();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  QTest::mouseMove(view, QPoint(390, 300));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(390, 300));
  expectMatrix(view->modelViewMatrix(), vm::multiply(before, vm::rotation(90.0 / (kWidth + 1) * 1800, 0, 1, 0)), "turn");
}

TEST_F(LumbrixViewWindow, NavigationFlagOneStillPansAndZoomsButNeverTurns) {
  view->setPzrFlags(1);
  const vm::Matrix before = view->modelViewMatrix();
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  QTest::mouseMove(view, QPoint(390, 300));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(390, 300));
  expectMatrix(view->modelViewMatrix(), before, "no turn");
  view->rotate_Z_CCWSlot();
  expectMatrix(view->modelViewMatrix(), before, "no held turn");
  QTest::keyPress(view, Qt::Key_Shift, Qt::ShiftModifier);
  QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 300));
  QTest::mouseMove(view, QPoint(310, 300));
  QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(310, 300));
  QTest::keyRelease(view, Qt::Key_Shift, Qt::NoModifier);
  expectMatrix(view->modelViewMatrix(), vm::multiply(vm::translation(10, 0, 0), before), "pan");
}

TEST_F(LumbrixViewWindow, AHeldRotateButtonTurnsOneDegreePerStepUntilItsRelease) {
  const vm::Matrix before = view->modelViewMatrix();
  QTest::mousePress(window->rotateZCcwButton, Qt::LeftButton);
  QTest::qWait(200);
  for (const LMX::Part& p : view->model().parts()) EXPECT_EQ(p.renderOptions(), LMX::Wireframe);
  QTest::mouseRelease(window->rotateZCcwButton, Qt::LeftButton);
  QTest::qWait(100);
  const vm::Matrix after = view->modelViewMatrix();
  // Whole degrees about the vertical: find how many.
  int steps = -1;
  for (int n = 1; n < 40 && steps < 0; ++n) {
    const vm::Matrix expected = vm::multiply(before, vm::rotation(n, 0, 1, 0));
    bool same = true;
    for (size_t i = 0; i < 16; ++i) same = same && std::fabs(after[i] - expected[i]) < 1e-6 * (1 + std::fabs(expected[i]));
    if (same) steps = n;
  }
  EXPECT_GE(steps, 2);
  for (const LMX::Part& p : view->model().parts()) EXPECT_EQ(p.renderOptions(), LMX::Shaded);
  // Once released nothing turns any more.
  QTest::qWait(100);
  expectMatrix(view->modelViewMatrix(), after, "released");
}

TEST_F(LumbrixViewWindow, LightsOffAreDisabledAndOnesOnTakeTheirIntensities) {
  view->makeCurrent();
  view->setFillerIntensity(50);
  view->setKeyIntensity(40);
  view->applyLights();
  float diffuse[4], ambient[4];
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(diffuse[0], 0.5f);
  EXPECT_FLOAT_EQ(ambient[0], 0.25f);
  glGetLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
  EXPECT_FLOAT_EQ(diffuse[1], 0.4f);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));  // the sun starts off
  // The filler switched off goes off like any other light.
  LMX::Light filler = view->light(0);
  filler.setOn(false);
  view->setLight(0, filler);
  view->applyLights();
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  view->doneCurrent();
  // The defaults again: names from the message file, user lights off.
  view->setLights();
  EXPECT_TRUE(view->light(0).isOn());
  EXPECT_EQ(view->light(0).name(), "Filler light");
  EXPECT_EQ(view->light(2).name(), "Key light");
  EXPECT_EQ(view->light(3).name(), "Light 1");
  EXPECT_FALSE(view->light(7).isOn());
}

TEST_F(LumbrixViewWindow, TheSunStudyActionSwitchesPaintModeControlsAndStopsTheAnimation) {
  EXPECT_FALSE(window->playAct->isEnabled());
  EXPECT_FALSE(window->shadowSlider()->isEnabled());
  window->shadowStudyAct->trigger();
  EXPECT_TRUE(view->sunStudyOn());
  EXPECT_EQ(view->paintMode(), 1);
  EXPECT_TRUE(window->shadowsAct->isChecked());
  EXPECT_TRUE(view->shadowsOn());
  for (QObject* o : std::initializer_list<QObject*>{window->playAct, window->stopAct, window->shadowDiagramAct,
                                                    window->shadowSlider(), window->instanceCombo})
    EXPECT_TRUE(o->property("enabled").toBool()) << o->metaObject()->className();
  // A shadowed frame draws the box as well.
  EXPECT_FALSE(redArea(frame()).isEmpty());

  view->setAnimating(true);
  window->playFastAct->setChecked(true);
  window->shadowStudyAct->trigger();
  EXPECT_FALSE(view->animating());
  EXPECT_FALSE(window->playFastAct->isChecked());
  EXPECT_EQ(view->paintMode(), 0);
  EXPECT_FALSE(window->playAct->isEnabled());

  // Face windings need the diagnostics mode, which ends the study.
  window->shadowStudyAct->trigger();
  window->checkFaceWindingAct->trigger();
  EXPECT_EQ(view->paintMode(), 2);
  EXPECT_FALSE(view->sunStudyOn());
  EXPECT_FALSE(window->shadowStudyAct->isChecked());
  window->checkFaceWindingAct->trigger();
  EXPECT_EQ(view->paintMode(), 0);
}

// Parts without a layer are not shown; a model with nothing shown has no
// extent and draws the background alone.
class LumbrixEmptyViewWindow : public LumbrixViewWindow {
 protected:
  void buildModel(LMX::Model& model) override {
    LMX::Part part = lmxtest::boxPart({0, 0, 0}, {1000, 1000, 1000});
    part.setParent(&model);
    part.setLayerID(0);
    model.getPartsPtr()->push_back(part);  // and no layer at all
    model.recomputeBoundingBox();
  }
};

TEST_F(LumbrixEmptyViewWindow, AModelWithoutLayersDrawsTheGradientAlone) {
  ASSERT_EQ(view->model().boundingBox().maxDim(), 0.0f);
  viewAction("Zoom extents")->trigger();
  view->toggleFPSDisplaySlot();
  const QImage img = frame();
  EXPECT_TRUE(redArea(img).isEmpty());
  for (int y : {0, kHeight / 2, kHeight - 1}) {
    const QRgb left = img.pixel(0, y);
    EXPECT_EQ(left, img.pixel(kWidth / 2, y)) << y;
    EXPECT_EQ(left, img.pixel(kWidth - 1, y)) << y;
  }
  EXPECT_TRUE(nearColour(img.pixel(kWidth / 2, kHeight - 1), 0, 0, 100));
  std::array<double, 3> out{};
  EXPECT_FALSE(view->windowToModel({10, 10, 0}, out));
  EXPECT_TRUE(finiteMatrix(view->projectionMatrix()));
}

// All of a model in one point: no extent either, and no scale to divide by.
class LumbrixPointViewWindow : public LumbrixViewWindow {
 protected:
  void buildModel(LMX::Model& model) override {
    lmxtest::addPart(model, lmxtest::boxPart({500, 500, 500}, {500, 500, 500}), LMX::Color(0.9f, 0.1f, 0.1f));
    model.recomputeBoundingBox();
  }
};

TEST_F(LumbrixPointViewWindow, AModelWithoutExtentDrawsTheBackgroundAndZoomsNowhere) {
  ASSERT_EQ(view->model().boundingBox().maxDim(), 0.0f);
  const vm::Matrix projection = view->projectionMatrix();
  viewAction("Zoom extents")->trigger();
  expectMatrix(view->projectionMatrix(), projection, "zoom extents");
  const QImage img = frame();
  EXPECT_TRUE(redArea(img).isEmpty());
  EXPECT_EQ(img.pixel(kWidth / 2, kHeight / 2), img.pixel(0, kHeight / 2));
}

// ---- the command surface without a frame -----------------------------------------------

class LumbrixSurface : public krvn::test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    krvn::test::EnsureApplication();
    config = krvn::test::MakeLumbrixConfig(programDirNative());
  }
  void TearDown() override {
    lumbrix::state().exposeTranslationTools = false;
    lumbrix::state().showShadowDiagram = false;
    lumbrix::state().config = nullptr;
    config.reset();
    KrvnTest::TearDown();
  }
  static QStringList texts(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
  }
  std::unique_ptr<lumbrix::PluginConfig> config;
};

TEST_F(LumbrixSurface, TheDebugToolsAndTheDiagramFlagAddTheirItemsAndEdgeWidthsKeepTheirOrder) {
  for (bool exposed : {false, true}) {
    lumbrix::state().exposeTranslationTools = exposed;
    lumbrix::state().showShadowDiagram = exposed;
    MainWindow w;
    EXPECT_EQ(w.menuBar()->actions().size(), exposed ? 6 : 5);
    EXPECT_EQ(w.debugTB != nullptr, exposed);
    const QList<QAction*> study = w.shadowStudyTB->actions();
    EXPECT_EQ(study.last() == w.shadowDiagramAct, exposed);
    EXPECT_TRUE(study.last()->isSeparator() != exposed);
    EXPECT_EQ(w.shadowStudyMenu->actions().last(), w.shadowDiagramAct);
    if (exposed) {
      EXPECT_EQ(w.debugTB->toolTip(), "[Debug] - Internationalization Tools Toolbar");
      w.retranslate();
      EXPECT_EQ(w.debugTB->toolTip(), "[Debug] - Internationalization Tools ToolBar");
    }
  }
  MainWindow w;
  EXPECT_EQ(texts(w.edgeWidthMenu->actions()), QStringList({"1 px", "2 px", "3 px", "5 px", "8 px"}));
  EXPECT_TRUE(w.edgeWidth1Act->isChecked());
  EXPECT_EQ(w.edgeWidth3Act->toolTip(), "Edge width: 3 pixels");
  EXPECT_EQ(texts(w.fileMenu->actions()), QStringList({"Screenshot", "Insert bitmap", w.settingsAct->text(), "|", "Exit"}));
  // The view menu lists the left view before the right; its toolbar the other way.
  const QList<QAction*> menu = w.viewMenu->actions(), bar = w.viewTB->actions();
  EXPECT_LT(menu.indexOf(w.leftViewAct), menu.indexOf(w.rightViewAct));
  EXPECT_GT(bar.indexOf(w.leftViewAct), bar.indexOf(w.rightViewAct));

  // An edge width no action offers checks the first while the parts keep it.
  lmxtest::addPart(w.graphicsPanel()->model(), lmxtest::boxPart({0, 0, 0}, {10, 10, 10}), LMX::Color(1, 0, 0));
  w.edgeWidth5Act->setChecked(true);
  w.graphicsPanel()->setEdgeWidth(4);
  w.applyEdgeSettings();
  EXPECT_TRUE(w.edgeWidth1Act->isChecked());
  EXPECT_EQ(w.graphicsPanel()->model().parts()[0].edgeWidth(), 4.0f);
}

// ---- small rules ----------------------------------------------------------------------------

TEST(LumbrixMainWindow, ParseIniBool) {
  const struct {
    const char* text;
    bool fallback, expected;
  } cases[] = {{"TRUE", false, true}, {"true", false, true}, {"7", false, true},     {"False", true, false},
               {"0", true, false},    {"abc", true, false},  {"", true, false},      {"-1", true, true},
               {"-1", false, false},  {"1", false, true},    {"truex", true, false}};
  for (const auto& c : cases) EXPECT_EQ(lumbrix::parseIniBool(c.text, c.fallback), c.expected) << c.text << c.fallback;
}

TEST(LumbrixViewProperties, IntensitiesAndTheLowestSunAreBounded) {
  krvn::test::EnsureApplication();
  GraphicsPanel view;
  const struct {
    int value, stored;
  } intensities[] = {{0, 0}, {100, 100}, {250, 100}, {-5, 100}, {37, 37}};
  for (const auto& c : intensities) {
    view.setKeyIntensity(c.value);
    view.setSunIntensity(c.value);
    EXPECT_EQ(view.keyIntensity(), c.stored) << c.value;
    EXPECT_EQ(view.sunIntensity(), c.stored) << c.value;
    view.setAmbientIntensity(c.value);
    EXPECT_EQ(view.ambientIntensity(), c.value);
  }
  const struct {
    float value, stored;
  } elevations[] = {{0.5f, 0.2617994f}, {-1, 0}, {0.1f, 0.1f}};
  for (const auto& c : elevations) {
    view.setMinSunElevation(c.value);
    EXPECT_FLOAT_EQ(view.minSunElevation(), c.stored) << c.value;
  }
  EXPECT_EQ(view.pzrFlags(), 3);
  EXPECT_EQ(view.backgroundMode(), 1);
  EXPECT_EQ(view.gradientBottomColor(), QColor(0, 0, 100));
  EXPECT_EQ(view.groundMaterial(), "Matte/Brown/Dark_Brown_Matte.ini");
  EXPECT_FLOAT_EQ(view.sunDistance(), 38400);
  EXPECT_FLOAT_EQ(view.sunDirection().y, view.sunDirection().z);  // elevation 45 degrees
}

}  // namespace
