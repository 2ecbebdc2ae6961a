// Layout views through the command driver: the plot menu's layout mode
// (Shift+F1), a new layout view placed with a click and named, the sheet
// that shows every view in its frame, a click inside a frame that edits
// that view, the keys of the placement and the placement attributes read
// back from damaged values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "core/short_strings.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "display/view_window.h"
#include "support/file_printers.h"
#include "views3d/view_steps.h"
#include "layers_symbols/layer_sets.h"
#include "platform/printers/printer_service.h"
#include "plotting/layout/layout_mode.h"
#include "plotting/layout/layout_outline.h"
#include "plotting/layout/layout_placement.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_views.h"
#include "plotting/layout_view_frames.h"
#include "plotting/plotter/plot_settings_file.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

constexpr int32_t kA4Sheet = 7;
constexpr int32_t kLeftArrow = 331, kRightArrow = 333, kUpArrow = 328, kDownArrow = 336;

class LayoutPlacementTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    EnsureApplication();
    RegisterA4FilePrinter("Plot A4", nativePath("printed"), {}, 300);
    RegisterPlotterStates();
    int32_t index = -1;
    ASSERT_TRUE(FindPrinter("Plot A4", index));
    SetSetupPrinterName("Plot A4");
    PrintSetup.paperIndex = 0;
    printer_attrs_store();
    SetSavevarPlotPaperIndex(kA4Sheet);
    SetSavevarScaleCount(3);
    scale_setentry(ScaleTable, 1, 32.0 / 1.0);  // one drawing unit an inch
    scale_setentry(ScaleTable, 2, 32.0 / 2.0);
    scale_setentry(ScaleTable, 3, 32.0 / 4.0);
    SetSavevarPlotScaleIndex(1);
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
    SetSavevarLayoutAutoExtents(true);
    SheetViewCount = 0;  // the count of a fresh drawing
    Line(0, 0, 4, 0);
    Line(4, 0, 4, 2);
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    CommandTest::TearDown();
  }
  void Line(double x1, double y1, double x2, double y2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    AddEntity(e, layer.addr);
  }
  static std::vector<ViewRecord> LayoutViews() {
    std::vector<ViewRecord> out;
    ViewRecord v;
    for (lgl_addr at = view_first(); !isnil(at) && view_get(v, at); at = v.next)
      if (v.isSheet == kLayoutViewKind) out.push_back(v);
    return out;
  }
  // The plot menu's layout mode, a new view placed at the sheet point and
  // named.
  void NewLayoutView(double x, double y, const std::string& name, int scaleSteps = 0) {
    FnKey(13);  // Shift+F3
    ASSERT_TRUE(StateOnStack(kMenuLayoutPlacement));
    for (int i = 0; i < scaleSteps; ++i) Key(kKeyPageUp);
    Pick(x, y);
    ASSERT_FALSE(StateOnStack(kMenuLayoutPlacement));
    TypeInField(name);
  }
  // The centre of a frame as a point of the window's current mapping.
  static double LastFrameWidth() {
    const std::vector<detailrectype> frames = LayoutFrames();
    return frames.empty() ? -1.0 : std::fabs(frames.back().corner2.x - frames.back().corner1.x);
  }
  static point FrameCentre(const detailrectype& f) {
    point p{0, 0, 0};
    view_pix_to_dwg(p.x, p.y, (f.corner1.x + f.corner2.x) / 2, (f.corner1.y + f.corner2.y) / 2 * screen_aspect());
    return p;
  }
};

// Shift+F1, Shift+F3, a click and a name: a layout view of the current
// sheet with its placement attributes; the sheet shows it in its frame.
// Undo takes the view away, Redo brings it back.
TEST_F(LayoutPlacementTest, ANewLayoutViewIsPlacedNamedAndUndoable) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ASSERT_NE(buf, nullptr);
  UndoSetStopPoint(buf);
  menu_enter(kMenuPlotter);
  FnKey(11);  // Shift+F1
  ASSERT_TRUE(StateOnStack(kMenuPlotter));
  EXPECT_TRUE(SavevarLayoutMode());
  NewLayoutView(0, 0, "Plan");
  std::vector<ViewRecord> views = LayoutViews();
  ASSERT_EQ(views.size(), 1u);
  const ViewRecord v = views[0];
  EXPECT_EQ(TrimBlanks(ViewName(v)), "Plan");
  EXPECT_EQ(+v.sheetFlag, 0);
  EXPECT_EQ(+v.scaleIndex, 1);
  point ins{};
  ASSERT_TRUE(view_point_attr(v, kAtrPlotInsertion, ins));
  EXPECT_EQ(ins.x, kAlignCentreH);
  EXPECT_EQ(ins.y, kAlignCentreV);
  EXPECT_EQ(ins.z, 1.0);
  double rht = 0, top = 0;
  EXPECT_TRUE(view_real_attr(v, kAtrPlotWidth, rht));
  EXPECT_TRUE(view_real_attr(v, kAtrPlotHeight, top));
  EXPECT_EQ(rht, draw_rects.width);
  // Back in the layout menu with the sheet shown: one frame, the view's.
  ASSERT_EQ(LayoutFrameCount(), 1);
  detailrectype f;
  ASSERT_TRUE(LayoutFrameAt(point{0, 0, 0}, f));
  EXPECT_TRUE(eq_lgl_addr(f.view, v.addr));
  // The drawing's extents centre went to the clicked sheet point: the
  // frame is centred on the sheet's origin.
  const point c = FrameCentre(f);
  EXPECT_NEAR(c.x, 0, 0.05);
  EXPECT_NEAR(c.y, 0, 0.05);
  Exit();
  Exit();
  ASSERT_FALSE(StateOnStack(kMenuPlotter));
  buf->UndoStep();
  EXPECT_TRUE(LayoutViews().empty());
  buf->RedoStep();
  EXPECT_EQ(LayoutViews().size(), 1u);
}

// A second view at another scale: the sheet shows both frames, and a
// click inside one edits that view (the placement with the view).
TEST_F(LayoutPlacementTest, AClickInsideAFrameEditsThatView) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(-2, 0, "A");
  NewLayoutView(0, 0, "B", 1);
  EXPECT_EQ(SavevarPlotScaleIndex(), 2);
  ASSERT_EQ(LayoutFrameCount(), 2);
  std::vector<ViewRecord> views = LayoutViews();
  ASSERT_EQ(views.size(), 2u);
  detailrectype fa;
  // The frame of A lies to the left of B's; a click in A's far left picks A.
  ASSERT_TRUE(LayoutFrameAt(point{-3.5, 0, 0}, fa));
  EXPECT_TRUE(eq_lgl_addr(fa.view, views[0].addr));
  Click(-3.5, 0);
  ASSERT_TRUE(StateOnStack(kMenuLayoutPlacement));
  // The click with the view places it anew: the view moves, not a new one.
  Pick(2, 2);
  EXPECT_EQ(LayoutViews().size(), 2u);
  ViewRecord moved;
  ASSERT_TRUE(view_get(moved, views[0].addr));
  const double before = views[0].winX, after = moved.winX;
  EXPECT_NE(after, before);
}

// The keys of the main state: the alignments size the rectangle that
// follows the cursor; the scale keys stop at the ends of the list.
TEST_F(LayoutPlacementTest, KeysOfThePlacement) {
  int32_t next = 0;
  Sub346Request q{};
  menuSub346(0, 1, NilAddr(), 0, 0, kLayoutPlaceNew, 0, &q, &next);
  menu_enter(next);
  ASSERT_TRUE(StateOnStack(kMenuLayoutPlacement));
  LayoutDragRecord* d = LayoutDragActive();
  ASSERT_NE(d, nullptr);
  const double hw = d->halfWidth, hh = d->halfHeight;
  EXPECT_NEAR(hw, 2, 1e-9);
  EXPECT_NEAR(hh, 1, 1e-9);
  struct Case {
    int32_t key;
    double left, right, above, below;
  } cases[] = {
      {kLeftArrow, 0, 2 * hw, hh, hh},        {kLeftArrow, 0, 2 * hw, hh, hh},
      {kRightArrow, hw, hw, hh, hh},          {kRightArrow, 2 * hw, 0, hh, hh},
      {kUpArrow, 2 * hw, 0, 0, 2 * hh},       {kDownArrow, 2 * hw, 0, hh, hh},
      {kDownArrow, 2 * hw, 0, 2 * hh, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Key(c.key);
    d = LayoutDragActive();
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->left, c.left, 1e-9);
    EXPECT_NEAR(d->right, c.right, 1e-9);
    EXPECT_NEAR(d->above, c.above, 1e-9);
    EXPECT_NEAR(d->below, c.below, 1e-9);
  }
  Key(kKeyPageDown);
  EXPECT_EQ(SavevarPlotScaleIndex(), 1);
  Key(kKeyPageUp);
  Key(kKeyPageUp);
  Key(kKeyPageUp);
  EXPECT_EQ(SavevarPlotScaleIndex(), 3);
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuLayoutPlacement));
  EXPECT_EQ(LayoutDragActive(), nullptr);
}

// A layout view whose insertion attribute has a negative z starts the
// placement in insertion-point mode with that point.
TEST_F(LayoutPlacementTest, ANegativeInsertionZStartsWithThatInsertionPoint) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "Plan");
  Exit();
  Exit();
  ViewRecord v = LayoutViews().at(0);
  view_put_point_attr(v, kAtrPlotInsertion, point{4, 0, -1});
  int32_t next = 0;
  Sub346Request q{};
  menuSub346(0, 1, v.addr, 0, 0, kLayoutShowSheet, 0, &q, &next);
  menu_enter(next);
  ASSERT_TRUE(StateOnStack(kMenuLayoutPlacement));
  LayoutDragActive();
  const LayoutDragRecord* d = LayoutDragActive();
  ASSERT_NE(d, nullptr);
  // Extents centre (2, 1), insertion (4, 0): dx = -2, dy = 1.
  EXPECT_NEAR(d->left, 2 + 2, 1e-9);
  EXPECT_NEAR(d->right, 2 - 2, 1e-9);
  EXPECT_NEAR(d->above, 1 + 1, 1e-9);
  EXPECT_NEAR(d->below, 1 - 1, 1e-9);
  Exit();
}

// Damaged placement attributes are read as absent: a width of 0, not a
// number or of the wrong type leaves the window factor at 1, so the frame
// keeps its size; a real width of half the window doubles it.
TEST_F(LayoutPlacementTest, TheWindowFactorGuardsDamagedWidths) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "Plan");
  Exit();
  Exit();
  ViewRecord v = LayoutViews().at(0);
  double base = 0;
  {
    ClearLayoutFrames();
    double hw = 0, hh = 0;
    point c{};
    layout_view_draw(v, hw, hh, c, 1.0, true, draw_rects.height, draw_rects.width, 1);
    ASSERT_EQ(LayoutFrameCount(), 1);
    base = LastFrameWidth();
    ASSERT_GT(base, 0);
  }
  struct Case {
    const char* what;
    int type;
    double value;
    double factor;
  } cases[] = {{"zero", kAtrReal, 0.0, 1.0},
               {"nan", kAtrReal, std::nan(""), 1.0},
               {"text", kAtrString, 0.0, 1.0},
               {"half", kAtrReal, draw_rects.width / 2.0, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(view_get(v, v.addr));
    view_delete_attrs(v, kAtrPlotWidth);
    AtrRecord a;
    atr_init(a, c.type);
    SetAtrName(a, kAtrPlotWidth);
    if (c.type == kAtrReal) a.value.realVal = c.value;
    else SetAtrString(a, "wide");
    atr_link2view(a, v, AddrSpaceFromId(v.addrSpace));
    view_update(v, false);
    ClearLayoutFrames();
    double hw = 0, hh = 0;
    point ce{};
    layout_view_draw(v, hw, hh, ce, 1.0, true, draw_rects.height, draw_rects.width, 1);
    ASSERT_EQ(LayoutFrameCount(), 1);
    EXPECT_NEAR(LastFrameWidth() / base, c.factor, 0.02);
  }
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// The hover hint names the frame under the point with its scale (and the
// linked view); its corners grow the frame by 3 pixels; a rename reaches
// the first frame of the view; a point on the border finds nothing.
TEST_F(LayoutPlacementTest, HoverTextRenameAndViewUnderPoint) {
  MessageTexts({{4855, " at "}, {5515, " from "}});
  ScaleTable.currentFactor = 10;  // ten pixels a unit
  ScaleTable.cornerX = 0;
  ScaleTable.cornerY = 0;
  ApplyScaleTableView();
  SetScaleEntryName(ScaleTable, 2, "1:50");
  ViewRecord v;
  view_init(v);
  view_fromcurr(v);
  SetViewName(v, "West");
  v.isSheet = kLayoutViewKind;
  ASSERT_TRUE(view_add(v));
  RegisterLayoutFrame(true, LayoutFrameWindowPoint(point{1, 1, 0}), LayoutFrameWindowPoint(point{3, 2, 0}), 2,
                      "West", v.addr);
  std::string hint;
  lgl_addr found = NilAddr();
  point corners[4];
  ASSERT_TRUE(LayoutFrameHoverAt(point{2, 1.5, 0}, hint, found, corners));
  EXPECT_EQ(hint, "West at 1:50");
  EXPECT_TRUE(eq_lgl_addr(found, v.addr));
  EXPECT_NEAR(corners[0].x, 0.7, 1e-9);
  EXPECT_NEAR(corners[0].y, 0.7, 1e-9);
  EXPECT_NEAR(corners[2].x, 3.3, 1e-9);
  EXPECT_NEAR(corners[2].y, 2.3, 1e-9);
  RenameLayoutFrame(v.addr, "North");
  ASSERT_TRUE(LayoutFrameHoverAt(point{2, 1.5, 0}, hint, found, nullptr));
  EXPECT_EQ(hint, "North at 1:50");
  EXPECT_TRUE(IsLayoutViewUnderPoint(point{2, 1.5, 0}, v.addr));
  EXPECT_FALSE(IsLayoutViewUnderPoint(point{1, 1.5, 0}, v.addr));
  EXPECT_FALSE(IsLayoutViewUnderPoint(point{2, 1.5, 0}, NilAddr()));
}

// A layout view deleted while its frame is on the sheet: a click inside
// the frame does nothing.
TEST_F(LayoutPlacementTest, AClickOnTheFrameOfADeletedViewDoesNothing) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "Plan");
  ASSERT_EQ(LayoutFrameCount(), 1);
  ViewRecord v = LayoutViews().at(0);
  ASSERT_TRUE(view_del(v));
  Click(0, 0);
  EXPECT_FALSE(StateOnStack(kMenuLayoutPlacement));
  EXPECT_TRUE(StateOnStack(kMenuPlotter));
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// The edit menu (Shift+F6): rename a view picked by its frame, then delete
// it; the sheet loses its frame, the count drops, and undo brings the
// deleted view back with its attributes.
TEST_F(LayoutPlacementTest, TheEditMenuRenamesAndDeletesAndUndoBringsTheViewBack) {
  const int32_t count = SheetViewCount;
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "Plan");
  ASSERT_EQ(SheetViewCount, count + 1);
  FnKey(16);  // edit menu
  FnKey(13);  // rename
  Click(0, 0);
  TypeInField("Ground floor");
  std::vector<ViewRecord> views = LayoutViews();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(TrimBlanks(ViewName(views[0])), "Ground floor");
  ASSERT_EQ(LayoutFrames().size(), 1u);
  EXPECT_EQ(LayoutFrames()[0].name, "Ground floor");
  // A run of the plotter undoes as one step: the deletion gets its own.
  for (int i = 0; i < 4; ++i) Exit();
  ASSERT_FALSE(StateOnStack(kMenuPlotter));
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ASSERT_NE(buf, nullptr);
  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(16);
  FnKey(15);  // delete
  Click(0, 0);
  EXPECT_TRUE(LayoutViews().empty());
  EXPECT_EQ(SheetViewCount, count);
  EXPECT_EQ(LayoutFrameCount(), 0);
  Exit();
  Exit();
  Exit();
  ASSERT_FALSE(StateOnStack(kMenuPlotter));
  buf->UndoStep();
  views = LayoutViews();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(TrimBlanks(ViewName(views[0])), "Ground floor");
  point ins{};
  EXPECT_TRUE(view_point_attr(views[0], kAtrPlotInsertion, ins));
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// A layout view with a scale index past the table is drawn at the
// drawing's plot scale with a frame of finite size; a stored current sheet
// past 255 is sheet 0.
TEST_F(LayoutPlacementTest, ScaleIndexAndSheetPastTheirRangesAreReadSafely) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "Plan");
  Exit();
  Exit();
  ViewRecord v = LayoutViews().at(0);
  v.scaleIndex = 99;
  ASSERT_TRUE(view_update(v, false));
  ClearLayoutFrames();
  double hw = 0, hh = 0;
  point c{};
  layout_view_draw(v, hw, hh, c, 1.0, true, draw_rects.height, draw_rects.width, 1);
  ASSERT_EQ(LayoutFrameCount(), 1);
  const detailrectype f = LayoutFrames()[0];
  EXPECT_TRUE(std::isfinite(f.corner1.x) && std::isfinite(f.corner2.y));
  EXPECT_GE(ScaleTable.currentIndex, 1);
  EXPECT_LE(ScaleTable.currentIndex, kScaleEntries);
  SetSavevarLayoutSheetStored(300);
  EXPECT_EQ(SavevarLayoutSheet(), 0);
  SetSavevarLayoutSheetStored(-4);
  EXPECT_EQ(SavevarLayoutSheet(), 0);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// The sheet menu (Shift+F8): a sheet key makes that sheet current, so a new
// layout view goes onto it and the sheet shows only its views; renaming a
// sheet stores its name in the drawing's header, and the name is shown.
TEST_F(LayoutPlacementTest, TheSheetMenuChoosesAndNamesSheets) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "First");
  const std::string unnamed = SheetDisplayName(1);
  FnKey(18);  // sheet menu
  FnKey(2);   // sheet 1
  EXPECT_EQ(SavevarLayoutSheet(), 1);
  Exit();     // back to the layout menu
  EXPECT_EQ(LayoutFrameCount(), 0);  // sheet 1 holds no view yet
  NewLayoutView(0, 0, "Second");
  std::vector<ViewRecord> views = LayoutViews();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(+views[0].sheetFlag, 0);
  EXPECT_EQ(+views[1].sheetFlag, 1);
  EXPECT_EQ(LayoutFrameCount(), 1);
  FnKey(18);
  FnKey(15);  // rename a sheet
  FnKey(2);
  TypeInField("East");
  EXPECT_EQ(SheetDisplayName(1), "East");
  AtrRecord a;
  EXPECT_TRUE(atr_find(SavevarHeaderAtrFirst(), unnamed, a));
}

}  // namespace
}  // namespace krvn::test
