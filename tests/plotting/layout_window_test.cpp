// The layout mode in the real window: File > Print, Shift+F1 (layout
// mode), Shift+F3 (new layout view), a click on the sheet and a typed name;
// the sheet then shows the view's lines inside its frame.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QToolTip>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "core/short_strings.h"
#include "core/settings.h"
#include "core/messages.h"
#include "commands/function_labels.h"
#include "platform/message_sink.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "platform/printers/printer_service.h"
#include "plotting/layout/layout_mode.h"
#include "plotting/layout/layout_placement.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_view_edits.h"
#include "plotting/layout/layout_views.h"
#include "plotting/layout/sheet_compose.h"
#include "database/iteration_modes.h"
#include "database/symbol_table.h"
#include "database/layers.h"
#include "layers_symbols/layer_sets.h"
#include "plotting/layout_view_frames.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/print_fixture.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "shell/drawform.h"
#include "shell/drawing_mouse.h"
#include "support/command_driver.h"
#include "support/file_printers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class LayoutWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    RegisterA4FilePrinter("Layout A4", nativePath("printed"), {}, 300);
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }

  // The file printer on A4 portrait at one drawing unit an inch (scale 1),
  // the layout extents taken from the drawing.
  void useA4AtScaleOne() {
    int32_t index = -1;
    ASSERT_TRUE(FindPrinter("Layout A4", index));
    SetSetupPrinterName("Layout A4");
    PrintSetup.paperIndex = 0;
    printer_attrs_store();
    SetSavevarPlotPaperIndex(7);  // A4 portrait: 8.27 by 11.69 inches
    scale_setentry(ScaleTable, 1, 32.0 / 1.0);
    SetSavevarPlotScaleIndex(1);
    SetSavevarLayoutAutoExtents(true);
  }

  void addLines(std::initializer_list<std::pair<point, point>> lines) {
    for (const auto& [a, b] : lines) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = a;
      e.line.p2 = b;
      ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    }
  }

  // File > Print, then Shift+F1: the layout menu.
  void openLayoutMenu() {
    menu("mPrint");
    settle();
    key(Qt::Key_F1, Qt::ShiftModifier);
    settle();
  }

  // Shift+F3, a click where the view's centre goes and its typed name.
  void placeView(point at, const char* name) {
    key(Qt::Key_F3, Qt::ShiftModifier);
    settle();
    click(pixelOf(at));
    settle();
    type(name);
    key(Qt::Key_Return);
    settle();
  }
};

TEST_F(LayoutWindowTest, ShiftF3PlacesANamedLayoutViewOnTheSheet) {
  ASSERT_NE(newDrawing("Sheet.kvd"), nullptr);
  ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
  ASSERT_NO_FATAL_FAILURE(addLines({{point{0, 0, 0}, point{4, 0, 0}}, {point{4, 0, 0}, point{4, 2, 0}}}));

  openLayoutMenu();
  placeView(point{0, 0, 0}, "Plan");

  ViewRecord v;
  lgl_addr found = NilAddr();
  for (lgl_addr at = view_first(); !isnil(at) && view_get(v, at); at = v.next)
    if (v.isSheet == kLayoutViewKind) {
      const auto addrCopy = v.addr;
      found = addrCopy;
    }
  ASSERT_FALSE(isnil(found));
  ASSERT_TRUE(view_get(v, found));
  EXPECT_EQ(TrimBlanks(ViewName(v)), "Plan");
  ASSERT_EQ(LayoutFrameCount(), 1);
  // The sheet is shown again: the extents centre (2, 1) lies on the
  // clicked origin, so the bottom line runs from (-2, -1) to (2, -1).
  const QImage shot = screen();
  EXPECT_GT(inkAlong(shot, pixelOf(point{-1.8, -1, 0}), pixelOf(point{1.8, -1, 0}), 2), 0.8);
  EXPECT_GT(inkAlong(shot, pixelOf(point{2, -0.8, 0}), pixelOf(point{2, 0.8, 0}), 2), 0.8);
}

// Two layout views, the second at twice the scale, then back to the plot
// menu and F1: one page holds the lines of both views where their frames
// put them on the paper.
TEST_F(LayoutWindowTest, F1InLayoutModePlotsEveryViewOfTheSheetOnOnePage) {
  ASSERT_NE(newDrawing("Sheets.kvd"), nullptr);
  gridSnapOff();
  ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
  SetSavevarScaleCount(2);
  scale_setentry(ScaleTable, 2, 32.0 / 2.0);
  ASSERT_NO_FATAL_FAILURE(addLines({{point{0, 0, 0}, point{4, 0, 0}}, {point{0, 2, 0}, point{4, 2, 0}}}));

  openLayoutMenu();
  // The first view at 1 inch a unit, its centre 3 inches above the paper's.
  placeView(point{0, 3, 0}, "Upper");
  // The second at 2 units an inch, its centre 3 inches below.
  key(Qt::Key_F3, Qt::ShiftModifier);
  settle();
  key(Qt::Key_PageUp);
  settle();
  ASSERT_EQ(SavevarPlotScaleIndex(), 2);
  click(pixelOf(point{0, -6, 0}));
  settle();
  type("Lower");
  key(Qt::Key_Return);
  settle();
  ASSERT_EQ(LayoutFrameCount(), 2);
  key(Qt::Key_F10, Qt::ShiftModifier);  // back to the plot menu
  settle();
  key(Qt::Key_F1);
  settle();

  std::string pdf;
  for (const auto& f : std::filesystem::directory_iterator(nativePath("printed")))
    if (f.path().extension() == ".pdf") pdf = f.path().string();
  ASSERT_FALSE(pdf.empty());
  const PdfPage info = PdfInfo(pdf);
  EXPECT_EQ(info.pages, 1);
  const QImage page = RenderPdf(pdf, 40);
  ASSERT_FALSE(page.isNull());
  // Dark pixels along a row of the page between two x positions (inches
  // from the left, inches from the top).
  const auto inkOnRow = [&](double x1, double x2, double yTop) {
    const double dpi = page.width() / 8.27;
    int ink = 0, all = 0;
    for (int x = int(x1 * dpi); x <= int(x2 * dpi); ++x, ++all)
      for (int dy = -1; dy <= 1; ++dy)
        if (qGray(page.pixel(x, int(yTop * dpi) + dy)) < 128) {
          ++ink;
          break;
        }
    return all ? double(ink) / all : 0.0;
  };
  // Upper: 4 by 2 inches about (0, 3): lines 1.845 and 3.845 inches from
  // the top, from 2.135 to 6.135 inches.
  EXPECT_GT(inkOnRow(2.4, 5.9, 11.69 / 2 - 4), 0.8);
  EXPECT_GT(inkOnRow(2.4, 5.9, 11.69 / 2 - 2), 0.8);
  // Lower: 2 by 1 inches about (0, -3).
  EXPECT_GT(inkOnRow(3.3, 4.9, 11.69 / 2 + 2.5), 0.8);
  EXPECT_GT(inkOnRow(3.3, 4.9, 11.69 / 2 + 3.5), 0.8);
  // Nothing between them.
  EXPECT_LT(inkOnRow(2.4, 5.9, 11.69 / 2), 0.05);
}

// The layout menu's Shift+F5 and a view's key compose the sheet: its layer
// holds the view's symbol instance.
TEST_F(LayoutWindowTest, ShiftF5ComposesTheSheetAtAViewsScale) {
  ASSERT_NE(newDrawing("Compose.kvd"), nullptr);
  ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
  ASSERT_NO_FATAL_FAILURE(addLines({{point{0, 0, 0}, point{4, 0, 0}}}));

  openLayoutMenu();
  placeView(point{0, 0, 0}, "Plan");
  key(Qt::Key_F5, Qt::ShiftModifier);  // sheet scale
  settle();
  key(Qt::Key_F1);  // at the scale of "Plan"
  settle();

  LyrRecord sheet;
  ASSERT_TRUE(FindLayerByFullName(ActiveAddrSpace(), lyr_first(), SheetLayerName(0), sheet));
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, sheet.addr);
  lgl_addr a;
  EntRecord e;
  std::vector<int> kinds;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    kinds.push_back(+e.kind);
  }
  EXPECT_EQ(kinds, std::vector<int>{kEntSymbol});
}

// The layout mode and the sheet preview show their sheet in the drawing's
// place. However the user leaves the plotter from there (both menus'
// Shift+F10 back to the plot menu and its own, or another command chosen
// from the menu bar), the window shows the drawing again where it was
// before File > Print.
TEST_F(LayoutWindowTest, LeavingThePlotterFromTheSheetShowsTheDrawingAgain) {
  ASSERT_NE(newDrawing("Leave.kvd"), nullptr);
  gridSnapOff();
  ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
  // Two lines well inside the window, wherever it lies on the drawing.
  const QPoint at = screen().rect().center();
  const point a = drawingAt(at + QPoint(-150, 60)), b = drawingAt(at + QPoint(150, 60));
  const point c = drawingAt(at + QPoint(150, -60));
  ASSERT_NO_FATAL_FAILURE(addLines({{a, b}, {b, c}}));
  menu("mRefresh");
  settle();
  const QPoint pa = pixelOf(a), pb = pixelOf(b), pc = pixelOf(c);
  // The share of pixels along a segment, two pixels either side, that differ
  // from the drawing's empty window (the sheet's corner holds its outline).
  const QRgb empty = background() & 0xFFFFFF;
  const auto inkOn = [&](const QImage& shot, QPoint from, QPoint to) {
    const int n = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    int ink = 0;
    for (int i = 1; i < n; ++i) {
      const QPoint p = from + (to - from) * i / n;
      bool found = false;
      for (int dy = -2; dy <= 2 && !found; ++dy)
        for (int dx = -2; dx <= 2 && !found; ++dx)
          found = shot.rect().contains(p + QPoint(dx, dy)) && (shot.pixel(p + QPoint(dx, dy)) & 0xFFFFFF) != empty;
      ink += found;
    }
    return n > 1 ? double(ink) / (n - 1) : 0.0;
  };
  ASSERT_GT(inkOn(screen(), pa, pb), 0.9);

  struct Way {
    const char* name;
    Qt::Key into;  // from the plot menu
    Qt::KeyboardModifiers with;
    bool otherCommand;
  };
  for (const Way& way : {Way{"layout menu", Qt::Key_F1, Qt::ShiftModifier, false},
                         Way{"sheet menu", Qt::Key_F7, Qt::ShiftModifier, false},
                         Way{"Polyline chosen over the sheet", Qt::Key_F1, Qt::ShiftModifier, true},
                         Way{"the sheet preview", Qt::Key_F10, Qt::NoModifier, false}}) {
    SCOPED_TRACE(way.name);
    menu("mPrint");
    settle();
    ASSERT_TRUE(StateOnStack(kMenuPlotter));
    key(way.into, way.with);
    settle();
    // The sheet is shown: the drawing's lines are not where they were.
    ASSERT_LT(inkOn(screen(), pa, pb), 0.5);
    if (way.otherCommand) {
      menu("mPolyline");
    } else {
      key(Qt::Key_F10, Qt::ShiftModifier);  // back to the plot menu
      settle();
      key(Qt::Key_F10, Qt::ShiftModifier);  // out of the plotter
    }
    settle();
    EXPECT_FALSE(StateOnStack(kMenuPlotter));
    EXPECT_EQ(pixelOf(a), pa) << "the window of the drawing did not come back";
    const QImage shot = screen();
    EXPECT_GT(inkOn(shot, pa, pb), 0.9) << "the drawing is not shown again";
    EXPECT_GT(inkOn(shot, pb, pc), 0.9);
    if (way.otherCommand) key(Qt::Key_F10, Qt::ShiftModifier);  // the polyline ends
    settle();
  }
}

// The sheet drawn under the resting mouse, and the drawing drawn again when
// the plotter is left, each map the mouse's pixel to another point: the
// cross-hair stays with the mouse, on the point now under it.
TEST_F(LayoutWindowTest, TheCrossHairStaysUnderTheRestingMouseWhenTheSheetComesAndGoes) {
  ASSERT_NE(newDrawing("Resting.kvd"), nullptr);
  gridSnapOff();
  ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
  ASSERT_NO_FATAL_FAILURE(addLines({{point{0, 0, 0}, point{4, 2, 0}}}));
  const QPoint rest(300, 200), leave = rest + QPoint(60, 40);
  const auto expectCrossHairAt = [&](QPoint at, const char* when) {
    SCOPED_TRACE(when);
    settle();
    // The cross-hair is what the canvas shows over the clean drawing.
    const QImage shown = screen();
    const QImage clean = window()->Surface().BackBuffer().convertToFormat(QImage::Format_RGB32);
    for (QPoint off : {QPoint(8, 0), QPoint(-8, 0), QPoint(0, 8), QPoint(0, -8)})
      EXPECT_NE(shown.pixel(at + off), clean.pixel(at + off)) << off.x() << "," << off.y();
    const QPoint under = pixelOf(window()->Mouse().LastCursor());
    EXPECT_LE((under - at).manhattanLength(), 2) << under.x() << "," << under.y();
  };
  for (const auto& [way, into, with] : {std::tuple{"layout mode", Qt::Key_F1, Qt::ShiftModifier},
                                        std::tuple{"sheet preview", Qt::Key_F10, Qt::NoModifier}}) {
    SCOPED_TRACE(way);
    moveTo(rest);
    menu("mPrint");
    settle();
    ASSERT_TRUE(StateOnStack(kMenuPlotter));
    key(into, with);
    expectCrossHairAt(rest, "on the sheet");
    // Left from another place than it was entered from.
    moveTo(leave);
    key(Qt::Key_F10, Qt::ShiftModifier);  // back to the plot menu
    settle();
    key(Qt::Key_F10, Qt::ShiftModifier);  // out of the plotter
    ASSERT_FALSE(StateOnStack(kMenuPlotter));
    expectCrossHairAt(leave, "the drawing again");
  }
}

// The plot menu's F10 previews the plain sheet: it ends the layout mode
// the user entered before, so that F1 plots the sheet and not its layout
// views, and the drawing keeps no layout mode it was not left in.
TEST_F(LayoutWindowTest, ThePreviewOfThePlainSheetEndsTheLayoutMode) {
  ASSERT_NE(newDrawing("Preview.kvd"), nullptr);
  ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
  menu("mPrint");
  settle();
  ASSERT_TRUE(StateOnStack(kMenuPlotter));
  key(Qt::Key_F1, Qt::ShiftModifier);
  settle();
  ASSERT_TRUE(SavevarLayoutMode());
  key(Qt::Key_F10, Qt::ShiftModifier);  // back to the plot menu
  settle();
  EXPECT_TRUE(SavevarLayoutMode());
  key(Qt::Key_F10);
  settle();
  EXPECT_FALSE(SavevarLayoutMode());
  EXPECT_EQ(LayoutFrameCount(), 0);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  EXPECT_FALSE(StateOnStack(kMenuPlotter));
  EXPECT_FALSE(SavevarLayoutMode());
}

// The shown sheet in the layout menu: the mouse resting over a layout
// view's frame outlines the frame and hints at the view's name and scale;
// moved off it, the outline goes.
TEST_F(LayoutWindowTest, TheLayoutViewUnderTheRestingCursorIsOutlinedAndHinted) {
  ASSERT_NE(newDrawing("Hover.kvd"), nullptr);
  gridSnapOff();
  ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
  ASSERT_NO_FATAL_FAILURE(addLines({{point{0, 0, 0}, point{4, 0, 0}}, {point{4, 0, 0}, point{4, 2, 0}}}));

  openLayoutMenu();
  placeView(point{0, 0, 0}, "Plan");
  ASSERT_EQ(LayoutFrameCount(), 1);

  // The highlight the window should draw: the frame grown by 3 pixels.
  std::string hint;
  lgl_addr view = NilAddr();
  point corners[4];
  ASSERT_TRUE(LayoutFrameHoverAt(point{0, 0, 0}, hint, view, corners));
  const QPoint topLeft = pixelOf(corners[3]), topRight = pixelOf(corners[2]), bottomLeft = pixelOf(corners[0]);
  const QPoint inset(6, 0);
  // The share of pixels along a row or column, one pixel either side, that
  // differ from the empty sheet (the window's corner holds the paper's
  // outline).
  const QPoint empty = pixelOf(point{3, -4, 0});
  const auto inkOn = [&](const QImage& shot, QPoint from, QPoint to) {
    const QRgb paper = shot.pixel(empty) & 0xFFFFFF;
    const int n = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    int ink = 0;
    for (int i = 0; i <= n; ++i) {
      const QPoint at = from + (to - from) * i / std::max(n, 1);
      bool found = false;
      for (int d = -1; d <= 1 && !found; ++d) {
        const QPoint p = at + (from.y() == to.y() ? QPoint(0, d) : QPoint(d, 0));
        found = shot.rect().contains(p) && (shot.pixel(p) & 0xFFFFFF) != paper;
      }
      ink += found;
    }
    return double(ink) / (n + 1);
  };
  const auto rest = [&](QPoint at) {
    moveTo(at);
    for (int i = 0; i < 15; ++i) {
      QTest::qWait(50);
      settle();
    }
  };
  const QPoint outside = pixelOf(point{-3.5, 4, 0});  // on the sheet, outside every frame
  rest(outside);
  ASSERT_LT(inkOn(screen(), topLeft + inset, topRight - inset), 0.1);

  rest(pixelOf(point{-0.5, 0.3, 0}));
  QImage shot = screen();
  EXPECT_GT(inkOn(shot, topLeft + inset, topRight - inset), 0.8);
  EXPECT_GT(inkOn(shot, topLeft + QPoint(0, 6), bottomLeft - QPoint(0, 6)), 0.8);
  const std::string shown = QToolTip::text().toStdString();
  EXPECT_EQ(shown.rfind("Plan", 0), 0u) << shown;
  EXPECT_NE(shown.find(TrimBlanks(ScaleEntryName(1))), std::string::npos) << shown;

  rest(outside);
  shot = screen();
  EXPECT_LT(inkOn(shot, topLeft + inset, topRight - inset), 0.1);
  EXPECT_TRUE(QToolTip::text().isEmpty());
}

// Two layout views of a box with a diagonal on a second layer, the second
// placed on the first or across its upper edge. The edit menu (Shift+F6)
// takes the second off the shown sheet, draws it anew without the
// diagonal's layer (switched off since), or takes that layer from it:
// delete (Shift+F5), update (Shift+F4) or layers (Shift+F7), then the
// second view's key (and the diagonal's layer key). The sheet then looks
// as it does shown afresh: the view that stays keeps the lines the other
// one covered.
TEST_F(LayoutWindowTest, ViewsTakenOffTheShownSheetLeaveItAsShownAfresh) {
  struct Placing {
    const char* name;
    point second;  // where the second view's centre goes; the first's at the origin
  };
  struct Operation {
    const char* name;
    Qt::Key key;         // of the edit menu, with Shift
    bool layer;          // then the diagonal's layer key
    bool layerOffFirst;  // the diagonal's layer off before the plotter starts again
    int backToPlotMenu;  // Shift+F10 presses from where it ends
    int frames;          // on the sheet after it
  };
  int n = 0;
  for (const Placing& placing :
       {Placing{"on the first", point{0, 0, 0}}, Placing{"across its upper edge", point{1, 2, 0}}})
    for (const Operation& op : {Operation{"delete", Qt::Key_F5, false, false, 3, 1},
                                Operation{"update", Qt::Key_F4, false, true, 3, 2},
                                Operation{"layers", Qt::Key_F7, true, false, 4, 2}}) {
      SCOPED_TRACE(std::string(placing.name) + ", " + op.name);
      ASSERT_NE(newDrawing("Erase" + std::to_string(++n) + ".kvd"), nullptr);
      gridSnapOff();
      ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
      ASSERT_NO_FATAL_FAILURE(addLines({{point{0, 0, 0}, point{4, 0, 0}},
                                        {point{4, 0, 0}, point{4, 2, 0}},
                                        {point{4, 2, 0}, point{0, 2, 0}},
                                        {point{0, 2, 0}, point{0, 0, 0}}}));
      LyrRecord layer;
      ASSERT_EQ(lyr_new(layer), 0);
      const lgl_addr diagonals = layer.addr;
      ASSERT_TRUE(lyr_get(diagonals, layer));
      layer.on = 1;
      WriteLayerRecord(layer, true);
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = point{0, 0, 0};
      e.line.p2 = point{4, 2, 0};
      ASSERT_TRUE(ent_add2lyr(e, StateRec.props, diagonals));

      openLayoutMenu();
      placeView(point{0, 0, 0}, "Stays");
      placeView(placing.second, "Other");
      ASSERT_EQ(LayoutFrameCount(), 2);
      if (op.layerOffFirst) {
        // The update gives the view the layers on when the plotter started.
        key(Qt::Key_F10, Qt::ShiftModifier);
        settle();
        key(Qt::Key_F10, Qt::ShiftModifier);
        settle();
        ASSERT_TRUE(lyr_get(diagonals, layer));
        layer.on = 0;
        WriteLayerRecord(layer, true);
        openLayoutMenu();
      }
      key(Qt::Key_F6, Qt::ShiftModifier);
      settle();
      key(op.key, Qt::ShiftModifier);
      settle();
      key(Qt::Key_F2);  // "Other"
      settle();
      if (op.layer) {
        key(Qt::Key_F2);  // the diagonal's layer, the second
        settle();
      }
      ASSERT_EQ(LayoutFrameCount(), op.frames);
      const QImage after = screen();

      // Out to the plot menu and back into the layout mode: the sheet afresh.
      for (int i = 0; i < op.backToPlotMenu; ++i) {
        key(Qt::Key_F10, Qt::ShiftModifier);
        settle();
      }
      key(Qt::Key_F1, Qt::ShiftModifier);
      settle();
      ASSERT_EQ(LayoutFrameCount(), op.frames);
      const QImage afresh = screen();
      ASSERT_EQ(afresh.size(), after.size());
      int differing = 0;
      for (int y = 0; y < afresh.height(); ++y)
        for (int x = 0; x < afresh.width(); ++x) differing += afresh.pixel(x, y) != after.pixel(x, y);
      EXPECT_EQ(differing, 0);
      key(Qt::Key_F10, Qt::ShiftModifier);  // the plot menu
      settle();
      key(Qt::Key_F10, Qt::ShiftModifier);  // out of the plotter
      settle();
    }
}

// A layout view picked by its key on the shown sheet follows the mouse to
// its new place; meanwhile the view it overlapped shows whole, as before
// the other was placed.
TEST_F(LayoutWindowTest, AViewPickedToMoveLeavesTheViewsItOverlapsWhole) {
  ASSERT_NE(newDrawing("Move.kvd"), nullptr);
  gridSnapOff();
  ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
  ASSERT_NO_FATAL_FAILURE(addLines({{point{0, 0, 0}, point{4, 0, 0}},
                                    {point{4, 0, 0}, point{4, 2, 0}},
                                    {point{4, 2, 0}, point{0, 2, 0}},
                                    {point{0, 2, 0}, point{0, 0, 0}},
                                    {point{0, 0, 0}, point{4, 2, 0}}}));
  openLayoutMenu();
  placeView(point{0, 0, 0}, "Stays");
  const QPoint away = pixelOf(point{3, -4.5, 0});  // on the sheet, clear of both views
  moveTo(away);
  settle();
  const QImage alone = screen();
  // Where the sheet shows the first view; the mark of its click lies on the
  // diagonal.
  const QRect frame = QRect(pixelOf(point{-2, 1, 0}), pixelOf(point{2, -1, 0})).adjusted(-2, -2, 2, 2);
  const QRect mark(pixelOf(point{0, 0, 0}) - QPoint(10, 10), QSize(21, 21));
  const QPoint below = pixelOf(point{0, -4, 0}), blank = pixelOf(point{-3.5, 4.5, 0});
  placeView(point{1, 1.5, 0}, "Moved");
  key(Qt::Key_F2);  // "Moved" follows the mouse
  settle();
  moveTo(below);
  settle();
  const QImage moving = screen();

  const QRgb paper = alone.pixel(blank) & 0xFFFFFF;
  int lines = 0, lost = 0;
  for (int y = frame.top(); y <= frame.bottom(); ++y)
    for (int x = frame.left(); x <= frame.right(); ++x) {
      if (mark.contains(x, y) || (alone.pixel(x, y) & 0xFFFFFF) == paper) continue;
      ++lines;
      lost += (moving.pixel(x, y) & 0xFFFFFF) == paper;
    }
  ASSERT_GT(lines, 100);
  EXPECT_EQ(lost, 0) << "of " << lines << " pixels of the view that stays";
  key(Qt::Key_F10, Qt::ShiftModifier);  // the view stays where it was
  settle();
}

// A drawing saved with two layout views and opened again by a program
// started anew: the layout mode's edit menu (Shift+F6) offers its
// operations on them, and its delete takes one away. A new drawing opened
// beside it proposes its first layout view's name with the number 1.
TEST_F(LayoutWindowTest, TheLayoutModeCountsTheViewsOfTheDrawingItShows) {
  ASSERT_NE(newDrawing("Reopen.kvd"), nullptr);
  gridSnapOff();
  ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
  ASSERT_NO_FATAL_FAILURE(addLines({{point{0, 0, 0}, point{4, 0, 0}}, {point{4, 0, 0}, point{4, 2, 0}}}));
  openLayoutMenu();
  placeView(point{0, 2, 0}, "Upper");
  placeView(point{0, -2, 0}, "Lower");
  key(Qt::Key_F10, Qt::ShiftModifier);  // the plot menu
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);  // out of the plotter
  settle();
  menu("mSave");
  menu("mClose");
  settle();
  SheetViewCount = 0;  // as a program started anew has it
  ASSERT_NE(openDrawing("Reopen.kvd"), nullptr);
  settle();

  openLayoutMenu();
  ASSERT_EQ(LayoutFrameCount(), 2);
  key(Qt::Key_F6, Qt::ShiftModifier);  // edit menu
  settle();
  const std::vector<std::string> captions = keyCaptions();
  ASSERT_EQ(captions.size(), 20u);
  for (int n = 13; n <= 19; ++n) EXPECT_FALSE(captions[n - 1].empty()) << "key " << n;
  key(Qt::Key_F5, Qt::ShiftModifier);  // delete
  settle();
  key(Qt::Key_F2);  // "Lower"
  settle();
  EXPECT_EQ(LayoutFrameCount(), 1);
  const auto layoutViewNames = [] {
    std::vector<std::string> names;
    ViewRecord v;
    for (lgl_addr at = view_first(); !isnil(at) && view_get(v, at); at = v.next)
      if (v.isSheet == kLayoutViewKind) names.push_back(TrimBlanks(ViewName(v)));
    return names;
  };
  EXPECT_EQ(layoutViewNames(), std::vector<std::string>{"Upper"});
  for (int i = 0; i < 4; ++i) {
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
  }

  ASSERT_NE(newDrawing("Beside.kvd"), nullptr);
  ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
  ASSERT_NO_FATAL_FAILURE(addLines({{point{0, 0, 0}, point{4, 0, 0}}}));
  openLayoutMenu();
  key(Qt::Key_F3, Qt::ShiftModifier);
  settle();
  click(pixelOf(point{0, 0, 0}));
  settle();
  key(Qt::Key_Return);  // the proposed name
  settle();
  EXPECT_EQ(layoutViewNames(), std::vector<std::string>{TrimBlanks(msg_get(kMsgNewLayoutName) + "1")});
}

// The texts the program ships, not the frozen copy the other cases read: a
// label file, and the messages of the shipped sources by number.
std::string ShippedSupport(const std::string& relative) {
  std::ifstream in(std::string(KRVN_TEST_FIXTURES_DIR) + "/../../support/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<int, std::string> ShippedMessages(const std::string& source, std::initializer_list<int> numbers) {
  std::map<int, std::string> texts;
  std::istringstream in(ShippedSupport("messages/main/" + source));
  for (std::string line; std::getline(in, line);) {
    const size_t bar = line.find('|');
    if (bar == std::string::npos || bar == 0 || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    const int n = std::stoi(line.substr(0, bar));
    for (int wanted : numbers)
      if (n == wanted) texts[n] = line.substr(bar + 1);
  }
  return texts;
}

// The words of a text, lower case, letters only: "Sheet Sheet1?" gives
// "sheet", "sheet".
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words(1);
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c))) words.back() += static_cast<char>(std::tolower(c));
    else if (!words.back().empty()) words.emplace_back();
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// What the layout menu shows with the shipped texts: Shift+F3 says that it
// places a new layout view (its label is also the caption of the sheet's
// placement, so the caption names the placing and the hint the view), and
// the sheet menu's line on the current sheet says its name once.
TEST_F(LayoutWindowTest, TheLayoutMenusNameTheirKeyAndSheetPlainly) {
  const std::string labels = ShippedSupport("Support Files/Messages and Labels/KRVNWIN.LBL");
  ASSERT_FALSE(labels.empty());
  writeFile("Support Files/Messages and Labels/KRVNWIN.LBL", labels);
  lbl_files_load();
  std::map<int, std::string> texts = ShippedMessages("plot_layouts.txt", {2541});
  texts.merge(ShippedMessages("layers.txt", {678}));
  ASSERT_EQ(texts.size(), 2u);
  ASSERT_NO_FATAL_FAILURE(setMessageTexts("KrvnWin.Msg", texts));

  ASSERT_NE(newDrawing("Named.kvd"), nullptr);
  ASSERT_NO_FATAL_FAILURE(useA4AtScaleOne());
  openLayoutMenu();
  EXPECT_EQ(keyCaptions()[12], "Place on sheet");
  EXPECT_EQ(lbl_hint_get(13), "Place a new layout view on the sheet");

  key(Qt::Key_F8, Qt::ShiftModifier);  // the sheet menu
  settle();
  const std::string line = platform::CurrentMessageSink().panelText(platform::Panel::Error);
  ASSERT_NE(line.find(SheetDisplayName(0)), std::string::npos) << line;
  const std::vector<std::string> words = Words(line);
  for (size_t i = 1; i < words.size(); ++i) EXPECT_NE(words[i - 1], words[i]) << line;
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  EXPECT_FALSE(StateOnStack(kMenuPlotter));
}

}  // namespace
}  // namespace krvn::test
