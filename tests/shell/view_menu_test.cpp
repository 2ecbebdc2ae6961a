// The View menu's handlers and the ticks its refresh and the drawing-mode
// refresh show, run through the items of the real main window with a drawing
// window, the command states registered as at start-up.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>

#include <fstream>
#include <iterator>

#include "commands/command_state.h"
#include "shell/command_states.h"
#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "display/display_hooks.h"
#include "display/drawing_surface.h"
#include "display/entity_visibility.h"
#include "display/view_window.h"
#include "files/file_compressor.h"
#include "files/open_drawing.h"
#include "shell/drawform.h"
#include "shell/drawing_window_services.h"
#include "commands/drawing_context.h"
#include "shell/drawing_windows.h"
#include "shell/main_window.h"
#include "shell/shell_test.h"
#include "shell/symbol_browser_frame.h"
#include "shell/view_menu_commands.h"
#include "text/input/input_style.h"

namespace krvn {
namespace {

// The drawing setting that shows knock-out outlines on screen.
constexpr size_t kKnockOutOutlines = 1949;

constexpr int32_t kHighlightSet = 10;

class ViewMenuTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetKeyInputTarget(nullptr);
    writeSupportFiles();
    std::ifstream shipped(fixturePath("../../support/Support Files/Messages and Labels/KRVNWIN.MNU"),
                          std::ios::binary);
    ASSERT_TRUE(shipped);
    writeFile("Support Files/Messages and Labels/KRVNWIN.MNU",
              std::string(std::istreambuf_iterator<char>(shipped), {}));
    writeDrawingDefaults();
    RegisterDrawingContext();
    RegisterDrawingWindowContext();
    RegisterCommandStates();
    InstallDrawingWindowServices();
    ResetShowLayers();
    main = std::make_unique<TfTalvex>();
    main->show();
    OpenDrawing(path("View.kvd"), "", true, false);
    ASSERT_NE(ActiveDrawingWindow(), nullptr);
  }
  void TearDown() override {
    for (TDrawform* w : DrawingWindows()) CloseDrawingWindow(w, true);
    main.reset();
    ResetShowLayers();
    RemoveDrawingWindowServices();
    FreeFileCompressor();
    ShellTest::TearDown();
  }
  QAction* Item(const char* name) const { return main->FindMenuItem(name, false); }
  // Opens a top-level menu as the user does, which runs its refresh.
  void Open(const char* name) const { Q_EMIT Item(name)->menu()->aboutToShow(); }
  // Clicks an item the way the menu does; the item must be enabled.
  void Click(const char* name) const {
    QAction* item = Item(name);
    ASSERT_NE(item, nullptr) << name;
    ASSERT_TRUE(item->isEnabled()) << name << " is disabled";
    item->trigger();
  }
  // A line on the current layer carrying an integer attribute of that name
  // (none for an empty name).
  static EntRecord LineWith(const std::string& attribute, double y) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{0, y, 0};
    e.line.p2 = point{100, y, 0};
    e.color = 1;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    if (!attribute.empty()) {
      EXPECT_TRUE(ent_addintatr(attribute, 1, e));
      EXPECT_TRUE(ent_update(e));
    }
    return e;
  }

  std::unique_ptr<TfTalvex> main;
};

// A layer shown only in 3D views: whether the active window shows it.
bool ThreeDOnlyLayerShown() {
  LyrRecord r;
  lyr_fetchcurr(r);
  lyr_setshow2d3d(r, false, true);
  return lyr_vis_view(r);
}

TEST_F(ViewMenuTest, Show2DAndShow3DKeepOneOn) {
  // The items show in a symbol editor's window only.
  Open("mView");
  EXPECT_FALSE(Item("mShow2D")->isVisible());
  EXPECT_TRUE(Item("mViewDependency")->isVisible());
  ActiveDrawingWindow()->Space()->symbolEditor = true;
  SyncViewMenuWithDrawing();
  EXPECT_TRUE(Item("mShow2D")->isVisible() && Item("mShow3D")->isVisible());
  EXPECT_FALSE(Item("mViewDependency")->isVisible());
  ASSERT_TRUE(SavevarLayer2D3DTags());
  EXPECT_TRUE(ThreeDOnlyLayerShown());
  Click("mShow3D");  // 3D off: the 3D-only layer goes
  EXPECT_TRUE(ShowLayers2D());
  EXPECT_FALSE(ShowLayers3D());
  EXPECT_FALSE(Item("mShow3D")->isChecked());
  EXPECT_FALSE(ThreeDOnlyLayerShown());
  // Switching 2D off as well switches 3D on again.
  Click("mShow2D");
  EXPECT_FALSE(ShowLayers2D());
  EXPECT_TRUE(ShowLayers3D());
  EXPECT_FALSE(Item("mShow2D")->isChecked());
  EXPECT_TRUE(Item("mShow3D")->isChecked());
  EXPECT_TRUE(ThreeDOnlyLayerShown());
  Click("mShow2D");
  EXPECT_TRUE(ShowLayers2D() && ShowLayers3D());
}

TEST_F(ViewMenuTest, TheWindowIsDrawnAgainWithTheFlags) {
  InstallDisplayHooks();
  ActiveDrawingWindow()->Space()->symbolEditor = true;
  SyncViewMenuWithDrawing();
  // The layers follow the window's flags rather than the view kind.
  view_filter_on = true;
  LyrRecord r;
  lyr_fetchcurr(r);
  lyr_setshow2d3d(r, true, false);  // a layer shown in 2D views only
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{view_window.min.x, view_window.min.y, 0};
  e.line.p2 = point{view_window.max.x, view_window.max.y, 0};
  e.color = 1;
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  const auto inked = [] {
    const QImage& image = ActiveDrawingWindow()->Surface().BackBuffer();
    const QRgb background = image.pixel(image.width() - 1, 0);  // far from the diagonal
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != background;
    return n;
  };
  ActiveDrawingWindow()->RebuildView();
  // The diagonal against what the window shows besides it (its markers).
  const int shown = inked();
  const auto lineShown = [&] { return inked() > shown / 2; };
  ASSERT_GT(shown, 200);
  Click("mShow2D");
  EXPECT_FALSE(lineShown());
  Click("mShow2D");
  EXPECT_TRUE(lineShown());
  Click("mShow3D");
  EXPECT_TRUE(lineShown());
  // 2D off switches 3D on again; the picture is the one of that last state.
  Click("mShow2D");
  EXPECT_TRUE(ShowLayers3D());
  EXPECT_FALSE(lineShown());
  view_filter_on = false;
}

TEST_F(ViewMenuTest, DrawingSwitchesFlipTheirSettingAndTheirTick) {
  struct Case {
    const char* item;
    bool (*setting)();
    bool tickedWhenOn;
  };
  const Case cases[] = {
      {"mViewDependency", &SavevarLayer2D3DTags, true},
      {"mNestedClips", &SvNestedClipsMerge, true},
      {"mKnockOutCompatibilityMode", &SavevarKnockOutsOn, false},
  };
  // The compatibility item acts only while knock-outs are displayed.
  Open("mView");
  EXPECT_FALSE(Item("mKnockOutCompatibilityMode")->isEnabled());
  EXPECT_FALSE(Item("mShowKnockOutBorders")->isEnabled());
  Click("mKnockOutDisplay");
  Open("mView");
  for (const Case& c : cases) {
    const bool before = c.setting();
    EXPECT_EQ(Item(c.item)->isChecked(), before == c.tickedWhenOn) << c.item;
    Click(c.item);
    EXPECT_EQ(c.setting(), !before) << c.item;
    Open("mView");
    EXPECT_EQ(Item(c.item)->isChecked(), !before == c.tickedWhenOn) << c.item;
    Click(c.item);
    EXPECT_EQ(c.setting(), before) << c.item;
  }
}

TEST_F(ViewMenuTest, KnockOutItemsReportAndFollowTheKnockOutDisplay) {
  Click("mKnockOutDisplay");
  Open("mView");
  ASSERT_FALSE(SavevarKnockOutsOn());
  platform::SetMessageSink(&sink);
  sink.writes.clear();
  Click("mKnockOutCompatibilityMode");
  EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{5672});
  sink.writes.clear();
  Click("mKnockOutCompatibilityMode");
  EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{5673});
  platform::SetMessageSink(main.get());
  // The borders item flips the drawing's knock-out outlines.
  const bool outlines = Savevar.Flag(kKnockOutOutlines);
  Click("mShowKnockOutBorders");
  EXPECT_NE(Savevar.Flag(kKnockOutOutlines), outlines);
  Open("mView");
  EXPECT_EQ(Item("mShowKnockOutBorders")->isChecked(), !outlines);
  // Knock-outs hidden: both items rest.
  Click("mKnockOutDisplay");
  Open("mView");
  EXPECT_FALSE(Item("mShowKnockOutBorders")->isEnabled());
  EXPECT_FALSE(Item("mKnockOutCompatibilityMode")->isEnabled());
}

TEST_F(ViewMenuTest, ViewerMaterialsFollowColoursOrLayers) {
  Click("mRenderByColor");
  EXPECT_EQ(SvViewerObjectsBy(), 1);
  Open("mView");
  EXPECT_TRUE(Item("mRenderByColor")->isChecked());
  EXPECT_FALSE(Item("mRenderByLayer")->isChecked());
  Click("mRenderByLayer");
  EXPECT_EQ(SvViewerObjectsBy(), 0);
  Open("mView");
  EXPECT_FALSE(Item("mRenderByColor")->isChecked());
  EXPECT_TRUE(Item("mRenderByLayer")->isChecked());
  // Material files by colour load only while objects take materials by colour.
  EXPECT_FALSE(Item("mRenderLoadDMFMerge")->isEnabled());
}

TEST_F(ViewMenuTest, ViewDialogItemsAndTheSymbolBrowserFollowWhatTheProgramHas) {
  Open("mView");
  EXPECT_EQ(Item("mViewElevationNew")->isEnabled(), DialogCommandBuilt(63));
  EXPECT_EQ(Item("mHiddenLineRemoval")->isEnabled(), DialogCommandBuilt(73));
  EXPECT_TRUE(Item("mMultiView")->isEnabled());
  // The browser's item shows it or hides it, ticked while it shows.
  ASSERT_NE(SymBrowser(), nullptr);
  const bool shown = SymBrowser()->BrowserVisible();
  Click("mSymbolBrowser");
  EXPECT_NE(SymBrowser()->BrowserVisible(), shown);
  Open("mView");
  EXPECT_EQ(Item("mSymbolBrowser")->isChecked(), !shown);
  Click("mSymbolBrowser");
  Open("mView");
  EXPECT_EQ(Item("mSymbolBrowser")->isChecked(), shown);
  Write_Ini_Integer("Toolbars", "Locked", 5);
  Open("mView");
  EXPECT_TRUE(Item("mLockToolbarsToggle")->isChecked());
  Write_Ini_Integer("Toolbars", "Locked", -5);
  Open("mView");
  EXPECT_FALSE(Item("mLockToolbarsToggle")->isChecked());
}

TEST_F(ViewMenuTest, HyperlinkItemsHighlightEntitiesWithExactlyThatAttribute) {
  const EntRecord url = LineWith("KV_URL", 10);
  const EntRecord otherCase = LineWith("kv_url", 20);
  const EntRecord file = LineWith("KV_FILE", 30);
  const EntRecord plain = LineWith("", 40);
  Click("mViewHyperLinkURL");
  const auto highlighted = [](const EntRecord& e) {
    EntRecord now;
    EXPECT_TRUE(ent_get(now, e.addr, false));
    return ssMember(kHighlightSet, now);
  };
  EXPECT_TRUE(highlighted(url));
  EXPECT_FALSE(highlighted(otherCase));
  EXPECT_FALSE(highlighted(file));
  EXPECT_FALSE(highlighted(plain));
  EXPECT_EQ(ShowHyperlinkedEntities("KV_FILE"), 1);
  EXPECT_TRUE(highlighted(file));
  EXPECT_EQ(ShowHyperlinkedEntities("KV-LVIEW"), 0);
}

TEST_F(ViewMenuTest, DrawingModeMenusTickTheDrawingsModes) {
  SetSavevarWallLineset(2);
  SetInputStyle(3);
  Open("mCreate");
  EXPECT_FALSE(Item("m2LnWall")->isChecked());
  EXPECT_TRUE(Item("m3LnWall")->isChecked());
  EXPECT_FALSE(Item("m4LnWall")->isChecked());
  Open("mTools");
  for (const char* name : {"mInputRelPolar", "mInputAbsPolar", "mInputRelCart", "mInputDirDis"})
    EXPECT_FALSE(Item(name)->isChecked()) << name;
  EXPECT_TRUE(Item("mInputAbsCart")->isChecked());
  SetSavevarOrthoMode(true);
  LyrRecord layer;
  lyr_fetchcurr(layer);
  for (const uint8_t snaps : {0, 1}) {
    layer.sflag1 = snaps;
    lyr_put(layer);
    Open("mTools");
    EXPECT_TRUE(Item("mOmode")->isChecked());
    EXPECT_EQ(Item("mSnapGrid")->isChecked(), snaps == 1);
    Open("mView");
    EXPECT_TRUE(Item("mOrthomode")->isChecked());
    EXPECT_EQ(Item("mSnap_Grid")->isChecked(), snaps == 1);
  }
  // The drawing is not on disk yet: it cannot reference itself.
  SetSavevarXrefOverrideNested(true);
  Open("mInsert");
  EXPECT_TRUE(Item("mInherit")->isChecked());
  EXPECT_FALSE(Item("mInheritHatchFill")->isChecked());
  EXPECT_FALSE(Item("mInsSelfXRef")->isEnabled());
}

TEST_F(ViewMenuTest, TilingPutsTheChildWindowsInRowsOrColumns) {
  OpenDrawing(path("Second.kvd"), "", true, false);
  QMdiArea* mdi = main->MdiArea();
  ASSERT_EQ(mdi->subWindowList().size(), 2);
  Open("mWindow");
  Click("mWindowTileH");
  QList<QMdiSubWindow*> w = mdi->subWindowList();
  EXPECT_EQ(w[0]->width(), mdi->viewport()->width());
  EXPECT_EQ(w[1]->y(), w[0]->y() + w[0]->height());
  Click("mWindowTileV");
  EXPECT_EQ(w[0]->height(), mdi->viewport()->height());
  EXPECT_EQ(w[1]->x(), w[0]->x() + w[0]->width());
  // The active drawing keeps its place as the active one, and the value
  // being typed for its command.
  TDrawform* active = ActiveDrawingWindow();
  main->SetInputFieldMode(true);
  ASSERT_TRUE(platform::CurrentMessageSink().inputFieldVisible());
  Click("mWindowCascade");
  EXPECT_EQ(ActiveDrawingWindow(), active);
  EXPECT_TRUE(platform::CurrentMessageSink().inputFieldVisible());
  Click("mWindowPrevious");
  EXPECT_NE(ActiveDrawingWindow(), active);
}

// Tiling takes maximized windows back to the size they had before, then
// gives them their tiles: each canvas on the screen shows its window's
// whole picture, the part it grew by too.
TEST_F(ViewMenuTest, TiledWindowsShowTheirWholePictureOnTheScreen) {
  // Qt's offscreen platform paints every widget whole: only an X server
  // shows what reached the screen.
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "reads the X server's screen";
  OpenDrawing(path("Second.kvd"), "", true, false);
  LineWith("", 10);
  Open("mWindow");
  Click("mWindowTileV");
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(20);
  }
  for (TDrawform* w : DrawingWindows()) {
    QWidget* canvas = w->findChild<QWidget*>("DrawingCanvas");
    ASSERT_NE(canvas, nullptr);
    // The part of the canvas the screen holds, in the screen's colours: a
    // test server may have few.
    const QRect onScreen =
        QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size()).intersected(canvas->screen()->geometry());
    ASSERT_FALSE(onScreen.isEmpty()) << w->Caption();
    const QImage shown = canvas->screen()
                             ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage picture = w->Surface().WindowImage().convertToFormat(QImage::Format_RGB32);
    const QPoint from = canvas->mapFromGlobal(onScreen.topLeft());
    ASSERT_EQ(shown.size(), onScreen.size()) << w->Caption();
    const auto apart = [](QRgb a, QRgb b) {
      return std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48 ||
             std::abs(qBlue(a) - qBlue(b)) > 48;
    };
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) differing += apart(shown.pixel(x, y), picture.pixel(from + QPoint(x, y)));
    EXPECT_EQ(differing, 0) << w->Caption() << ": " << shown.width() << " x " << shown.height() << " on the screen";
  }
}

}  // namespace
}  // namespace krvn
