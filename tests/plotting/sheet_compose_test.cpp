// Sheet composition through the plotter's layout mode: the sheet scale
// (Shift+F5 of the layout menu) composes the current sheet at a view's
// scale; the sheet menu's Shift+F4 composes every used sheet at a chosen
// scale. The sheet's layer then holds one symbol instance per view, scaled
// by the view's scale against the sheet's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/input_field.h"
#include "commands/yes_no.h"
#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "core/settings.h"
#include "core/sheet_preview_settings.h"
#include "core/short_strings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/undo_record_base.h"
#include "database/views.h"
#include "display/drawing_surface.h"
#include "geometry/matrix.h"
#include "database/upcalls.h"
#include "display/display_hooks.h"
#include "support/file_printers.h"
#include "views3d/view_display.h"
#include "display/view_routines.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "views3d/view_steps.h"
#include "layers_symbols/layer_sets.h"
#include "layers_symbols/symbol_create.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "platform/printers/printer_service.h"
#include "plotting/layout/layout_mode.h"
#include "plotting/layout/layout_placement.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_views.h"
#include "plotting/layout/sheet_compose.h"
#include "plotting/layout_view_frames.h"
#include "plotting/plotter/plot_settings_file.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class SheetComposeTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    EnsureApplication();
    RegisterA4FilePrinter("Compose A4", nativePath("printed"), {}, 300);
    RegisterPlotterStates();
    int32_t index = -1;
    ASSERT_TRUE(FindPrinter("Compose A4", index));
    SetSetupPrinterName("Compose A4");
    PrintSetup.paperIndex = 0;
    printer_attrs_store();
    SetSavevarPlotPaperIndex(7);
    SetSavevarScaleCount(3);
    scale_setentry(ScaleTable, 1, 32.0 / 1.0);  // drawing units a paper inch
    scale_setentry(ScaleTable, 2, 32.0 / 2.0);
    scale_setentry(ScaleTable, 3, 32.0 / 4.0);
    SetSavevarPlotScaleIndex(1);
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
    SetSavevarLayoutAutoExtents(true);
    SheetViewCount = 0;
    Line(0, 0, 4, 0);
    Line(4, 0, 4, 2);
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    CommandTest::TearDown();
  }
  lgl_addr Line(double x1, double y1, double x2, double y2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    AddEntity(e, layer.addr);
    const lgl_addr a = e.addr;
    return a;
  }
  void NewLayoutView(double x, double y, const std::string& name, int scaleSteps = 0) {
    FnKey(13);  // Shift+F3
    ASSERT_TRUE(StateOnStack(kMenuLayoutPlacement));
    for (int i = 0; i < scaleSteps; ++i) Key(kKeyPageUp);
    Pick(x, y);
    TypeInField(name);
  }
  // The entities on the sheet's layer; empty when it has none or no layer.
  static std::vector<EntRecord> OnSheetLayer(int32_t sheet) {
    std::vector<EntRecord> out;
    lgl_addr l;
    if (!lyr_find(SheetLayerName(sheet), l)) {
      LyrRecord r;
      if (!FindLayerByFullName(ActiveAddrSpace(), lyr_first(), SheetLayerName(sheet), r)) return out;
      {
        const auto addrCopy = r.addr;
        l = addrCopy;
      }
    }
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, l);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, m);
      out.push_back(e);
    }
    return out;
  }
  static std::string SymbolOf(const EntRecord& e) { return TrimBlanks(e.sym.symname.str()); }
  static std::string ViewSymbol(const std::string& view, const std::string& n, int32_t sheet) {
    return msg_get(kMsgViewSymbol) + view + n + " " + msg_get(kMsgViewSymbolSheet) + SheetDisplayName(sheet);
  }
};

// Two views, the second at twice the scale factor: composed at the first
// view's scale, the sheet holds two instances, the second at f = 0.5.
// Composed again, it is emptied and rebuilt with new symbol names; Undo
// takes each composition back whole.
TEST_F(SheetComposeTest, ASheetIsComposedAtAViewsScaleAndRebuiltNotDoubled) {
  menu_enter(kMenuPlotter);
  FnKey(11);  // layout mode
  NewLayoutView(-2, 0, "A");
  NewLayoutView(2, 0, "B", 1);
  Exit();
  Exit();
  ASSERT_FALSE(StateOnStack(kMenuPlotter));
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ASSERT_NE(buf, nullptr);
  UndoSetStopPoint(buf);
  const size_t before = Stored().size();

  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(15);  // sheet scale
  FnKey(1);   // at view A's scale
  std::vector<EntRecord> placed = OnSheetLayer(0);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(+placed[0].kind, kEntSymbol);
  EXPECT_EQ(SymbolOf(placed[0]), ViewSymbol("A", "", 0));
  EXPECT_EQ(SymbolOf(placed[1]), ViewSymbol("B", "", 0));
  const mat4 m0 = placed[0].matrix, m1 = placed[1].matrix;
  EXPECT_NEAR(mat_xscale(m0), 1.0, 1e-9);
  EXPECT_NEAR(mat_xscale(m1), 0.5, 1e-9);
  SymRec sym;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), ViewSymbol("A", "", 0), sym));
  EXPECT_EQ(+sym.entcount, 2);
  // The sheet's layer is made switched off; the drawing's layer is on.
  LyrRecord sheetLayer;
  ASSERT_TRUE(FindLayerByFullName(ActiveAddrSpace(), lyr_first(), SheetLayerName(0), sheetLayer));
  EXPECT_EQ(+sheetLayer.on, 0);
  EXPECT_TRUE(lyr_ison(layer.addr));
  EXPECT_TRUE(StateOnStack(kMenuPlotter));

  FnKey(15);
  FnKey(1);
  placed = OnSheetLayer(0);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(SymbolOf(placed[0]), ViewSymbol("A", "(1)", 0));
  EXPECT_EQ(SymbolOf(placed[1]), ViewSymbol("B", "(1)", 0));
  Exit();
  Exit();
  ASSERT_FALSE(StateOnStack(kMenuPlotter));
  const std::vector<EntRecord> composed = Stored();

  buf->UndoStep();
  EXPECT_TRUE(OnSheetLayer(0).empty());
  EXPECT_FALSE(FindSymbolByName(ActiveAddrSpace(), ViewSymbol("A", "(1)", 0), sym));
  EXPECT_EQ(Stored().size(), before);
  buf->RedoStep();
  const std::vector<EntRecord> again = Stored();
  ASSERT_EQ(again.size(), composed.size());
  for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(std::memcmp(&again[i], &composed[i], sizeof(EntRecord)), 0) << i;
}

// The scale list (Shift+F5 of the sheet scale) composes at a listed scale:
// a view at the sheet's scale gets f = 1, one at half its factor f = 2.
TEST_F(SheetComposeTest, TheScaleListComposesAtTheChosenScale) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(-2, 0, "A");
  NewLayoutView(2, 0, "B", 1);
  FnKey(15);
  FnKey(15);  // the scale list
  FnKey(2);   // scale 2
  const std::vector<EntRecord> placed = OnSheetLayer(0);
  ASSERT_EQ(placed.size(), 2u);
  const mat4 m0 = placed[0].matrix, m1 = placed[1].matrix;
  EXPECT_NEAR(mat_xscale(m0), 2.0, 1e-9);
  EXPECT_NEAR(mat_xscale(m1), 1.0, 1e-9);
  // An escape from the list composes nothing more.
  FnKey(15);
  FnKey(15);
  Exit();
  EXPECT_EQ(OnSheetLayer(0).size(), 2u);
}

// The scale choices of composing all sheets, over the layout views of one
// sheet: the views' scale indices and the index each choice gives (0: no
// view qualifies, ratio 1).
TEST_F(SheetComposeTest, SheetScaleChoices) {
  // Scale values 4, 2 and 1: entry 3 is the smallest.
  scale_setentry(ScaleTable, 1, 4.0);
  scale_setentry(ScaleTable, 2, 2.0);
  scale_setentry(ScaleTable, 3, 1.0);
  struct Case {
    std::vector<int32_t> views;
    SheetScaleChoice choice;
    int32_t index;
  };
  const Case cases[] = {
      {{}, SheetScaleChoice::MostUsed, 0},
      {{1, 1, 1, 3}, SheetScaleChoice::MostUsed, 3},
      {{1, 1}, SheetScaleChoice::MostUsed, 1},
      {{2, 3, 3, 2}, SheetScaleChoice::MostUsed, 2},
      {{2, 3}, SheetScaleChoice::Smallest, 3},
      {{1}, SheetScaleChoice::Smallest, 0},
      {{2, 1}, SheetScaleChoice::Largest, 1},
      {{3}, SheetScaleChoice::Largest, 0},
  };
  for (const Case& c : cases) {
    for (ViewRecord v; !isnil(view_first()) && view_get(v, view_first());) ASSERT_TRUE(view_del(v));
    for (size_t i = 0; i < c.views.size(); ++i) {
      ScaleTable.currentIndex = c.views[i];
      lgl_addr a;
      ASSERT_TRUE(CreateLayoutView("V" + std::to_string(i), a));
    }
    const double expected = c.index ? 32.0 / ScaleTable.paperFactors[c.index - 1] : 1.0;
    EXPECT_DOUBLE_EQ(SheetScaleFor(0, c.choice), expected) << c.views.size() << " views, choice "
                                                          << static_cast<int>(c.choice);
  }
}

// The sheet menu's Shift+F4 composes every used sheet: two sheets, each
// with its own layer; with no layout views nothing is composed.
TEST_F(SheetComposeTest, ComposeAllMakesALayerPerUsedSheet) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(18);  // sheet menu
  FnKey(14);  // compose all
  FnKey(3);   // most used scale
  EXPECT_TRUE(OnSheetLayer(0).empty());
  lgl_addr none;
  EXPECT_FALSE(lyr_find(SheetLayerName(0), none));
  Exit();
  Exit();
  NewLayoutView(0, 0, "First");
  FnKey(18);
  FnKey(2);  // sheet 1
  Exit();
  NewLayoutView(0, 0, "Second", 1);
  FnKey(18);
  FnKey(14);
  FnKey(3);
  const std::vector<EntRecord> first = OnSheetLayer(0), second = OnSheetLayer(1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(SymbolOf(first[0]), ViewSymbol("First", "", 0));
  EXPECT_EQ(SymbolOf(second[0]), ViewSymbol("Second", "", 1));
  const mat4 m = second[0].matrix;
  EXPECT_NEAR(mat_xscale(m), 1.0, 1e-9);  // its own scale is the sheet's
}

// A hatched symbol instance is exploded onto the sheet and left out of the
// view's symbol; afterwards it carries no skip mark and set 13 is empty, so
// later walks meet it again.
TEST_F(SheetComposeTest, ExplodedInstancesAreUnmarkedAfterwards) {
  const lgl_addr source = Line(10, 10, 11, 10);
  EntRecord src;
  ASSERT_TRUE(ent_get(src, source, false));
  ModeRecord from;
  mode_init(from);
  mode_1ent(from, src);
  ASSERT_TRUE(sym_create("Hatched", from, point{0, 0, 0}));
  ASSERT_TRUE(ent_get(src, source, false));
  ASSERT_TRUE(ent_del(src));
  SymRec sym;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), "Hatched", sym));
  EntRecord inst;
  EntInitDefault(inst, kEntSymbol, 0);
  inst.sym.symname.set("Hatched");
  const lgl_addr symAddr = sym.addr;
  inst.sym.symaddr = symAddr;
  mat4 identity;
  setident(identity);
  inst.matrix = identity;
  inst.hatched = 1;
  AddEntity(inst, layer.addr);
  const lgl_addr instAddr = inst.addr;

  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "Plan");
  FnKey(15);
  FnKey(1);
  std::vector<EntRecord> placed = OnSheetLayer(0);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(+placed[0].kind, kEntLine);  // the exploded line
  EXPECT_EQ(+placed[1].kind, kEntSymbol);
  SymRec view;
  ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), ViewSymbol("Plan", "", 0), view));
  EXPECT_EQ(+view.entcount, 2);  // the two lines, not the hatched instance
  EXPECT_EQ(ssLength(kSelSetUnused), 0);
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, layer.addr);
  mode_ignore(m);
  bool met = false;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    const lgl_addr at = e.addr;
    met = met || eq_lgl_addr(at, instAddr);
  }
  EXPECT_TRUE(met);
}

// A view with a clip cube composes what the cube holds: its model symbol
// takes the two lines inside and leaves the others, and the instance
// carries the cube through the placement. The view draws turned a quarter
// (the matrix of a clipped view), so the cube selects in the view's
// coordinates, not the model's. A cube without height limits adds the
// plan-only mark; one with them must not, since every reader takes the
// mark's presence for a plan-only clip.
TEST_F(SheetComposeTest, AClipCubeSelectsTheModelAndTravelsWithTheInstance) {
  // The window walk asks the display whether an entity lies in the box, as
  // the view applied sets it up.
  DisplayHooks* display = SetDisplayHooks(nullptr);
  ViewHooks* views = SetViewHooks(nullptr);
  InstallDisplayHooks();
  InstallViewHooks();
  struct Restore {
    DisplayHooks* display;
    ViewHooks* views;
    ~Restore() {
      SetDisplayHooks(display);
      SetViewHooks(views);
    }
  } restore{display, views};
  Line(10, 10, 14, 10);
  Line(14, 10, 14, 12);
  Line(50, 50, 60, 50);
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "Clipped");
  for (const uint8_t noHeight : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(+noHeight);
    ViewRecord v;
    lgl_addr at = view_first();
    ASSERT_TRUE(view_get(v, at));
    ASSERT_EQ(TrimBlanks(ViewName(v)), "Clipped");
    v.clipOn = 1;
    v.clipMin = point{9, 9, -1};
    v.clipMax = point{15, 13, 1};
    v.dispFlag = noHeight;
    mat4 turned;
    setrotabout(turned, point{0, 0, 0}, 2, M_PI / 2);
    v.clipMat = turned;
    ASSERT_TRUE(view_update(v, false));
    FnKey(15);  // sheet scale
    FnKey(1);   // at the view's own scale
    const std::vector<EntRecord> placed = OnSheetLayer(0);
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_EQ(+placed[0].kind, kEntSymbol);
    SymRec sym;
    ASSERT_TRUE(FindSymbolByName(ActiveAddrSpace(), SymbolOf(placed[0]), sym));
    EXPECT_EQ(+sym.entcount, 2);
    double f = 0;
    const mat4 M = ComposePlacement(v, SheetScaleRatio(v.scaleIndex), f);
    point lo{}, hi{};
    pnt_xform(point{9, 9, -1}, lo, M);
    pnt_xform(point{15, 13, 1}, hi, M);
    AtrRecord a;
    ASSERT_TRUE(atr_find(placed[0].atrfirst, "KV-XCLIP_MIN", a));
    EXPECT_NEAR(a.value.pntVal.x, lo.x, 1e-9);
    EXPECT_NEAR(a.value.pntVal.y, lo.y, 1e-9);
    ASSERT_TRUE(atr_find(placed[0].atrfirst, "KV-XCLIP_MAX", a));
    EXPECT_NEAR(a.value.pntVal.x, hi.x, 1e-9);
    EXPECT_NEAR(a.value.pntVal.z, hi.z, 1e-9);
    ASSERT_TRUE(atr_find(placed[0].atrfirst, "KV-XCLIP_ON", a));
    const int32_t on = a.value.intVal;
    EXPECT_EQ(on, 1);
    EXPECT_EQ(atr_find(placed[0].atrfirst, "KV-XCLIP_NOZ", a), noHeight != 0);
  }
}

}  // namespace
}  // namespace krvn::test

// The layout menus through their keys: paging the view lists, moving and
// copying views between sheets, clearing a sheet, the layers of a view,
// views made from saved views and the plot options.
namespace krvn::test {
namespace {

class LayoutMenusTest : public SheetComposeTest {
 protected:
  static std::vector<ViewRecord> LayoutViews() {
    std::vector<ViewRecord> out;
    ViewRecord v;
    for (lgl_addr at = view_first(); !isnil(at) && view_get(v, at); at = v.next)
      if (v.isSheet == kLayoutViewKind) out.push_back(v);
    return out;
  }
  // The entities and every saved view with its attributes and layers,
  // without the addresses an undo may change.
  static std::string Image() {
    std::string out = std::to_string(SheetViewCount) + "\n";
    for (const EntRecord& e : Stored()) out += Hex(reinterpret_cast<const uint8_t*>(&e), sizeof e) + "\n";
    ViewRecord v;
    for (lgl_addr at = view_first(); !isnil(at) && view_get(v, at);) {
      const lgl_addr next = v.next;
      at = next;
      out += TrimBlanks(ViewName(v)) + " kind " + std::to_string(+v.isSheet) + " sheet " +
             std::to_string(+v.sheetFlag) + "\n";
      AtrRecord a;
      for (lgl_addr x = atr_viewfirst(v); !isnil(x) && atr_get(a, x);) {
        const lgl_addr nextAtr = a.next;
        x = nextAtr;
        const auto value = a.value;
        out += " " + AtrName(a) + " " + Hex(reinterpret_cast<const uint8_t*>(&value), sizeof value) + "\n";
      }
      ListRecord node;
      for (lgl_addr x = v.lyrFirst; !isnil(x) && list_get(node, x);) {
        const lgl_addr nextNode = node.next;
        x = nextNode;
        for (int i = 0; i < kListEntries; ++i) {
          const lgl_addr l = node.entries[i];
          if (!isnil(l)) out += " layer " + AddrText(l) + "\n";
        }
      }
    }
    return out;
  }
  static lgl_addr Made(const std::string& name) {
    lgl_addr a = NilAddr();
    EXPECT_TRUE(CreateLayoutView(name, a));
    return a;
  }
};

// Fourteen views: a page holds ten (keys 11 and 12 page) or, with "No
// Scroll Keys", twelve (only PgUp and PgDn page).
TEST_F(LayoutMenusTest, ViewListsPageByTenOrTwelve) {
  for (int i = 1; i <= 14; ++i) Made("V" + std::to_string(i));
  for (const bool noScroll : {false, true}) {
    Write_Ini_Bool("General", "No Scroll Keys", noScroll);
    menu_enter(kMenuPlotter);
    FnKey(11);
    EXPECT_EQ(lbl_caption_get(1), "V1");
    EXPECT_EQ(lbl_caption_get(12), noScroll ? "V12" : lbl_caption(52));
    if (noScroll) Key(kKeyPageDown);
    else FnKey(12);
    EXPECT_EQ(lbl_caption_get(1), noScroll ? "V13" : "V11");
    if (noScroll) Key(kKeyPageUp);
    else FnKey(11);
    EXPECT_EQ(lbl_caption_get(1), "V1");
    Exit();
    Exit();
    ASSERT_FALSE(StateOnStack(kMenuPlotter));
  }
}

// The edit menu moves a view to sheet 1 and copies another to sheet 2 with
// its attributes; the current sheet as target is refused in the message
// dialog. Undo takes both back.
TEST_F(LayoutMenusTest, ViewsAreMovedAndCopiedToOtherSheets) {
  Made("Moved");
  Made("Copied");
  int refusals = 0;
  platform::SetMessageDialogHandler([&](const std::string&, int, int) {
    ++refusals;
    return 1;
  });
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ASSERT_NE(buf, nullptr);
  UndoSetStopPoint(buf);
  const int32_t count = SheetViewCount;
  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(16);  // edit menu
  FnKey(18);  // move
  FnKey(1);   // "Moved"
  FnKey(1);   // sheet 0, the current one: refused
  EXPECT_EQ(refusals, 1);
  FnKey(2);   // sheet 1
  Exit();     // back to the edit menu
  FnKey(19);  // copy
  FnKey(1);   // "Copied", now first on sheet 0
  FnKey(3);   // sheet 2
  for (int i = 0; i < 5; ++i) Exit();
  ASSERT_FALSE(StateOnStack(kMenuPlotter));
  platform::SetMessageDialogHandler(nullptr);
  std::vector<ViewRecord> views = LayoutViews();
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(TrimBlanks(ViewName(views[0])), "Moved");
  EXPECT_EQ(+views[0].sheetFlag, 1);
  EXPECT_EQ(+views[1].sheetFlag, 0);
  EXPECT_EQ(TrimBlanks(ViewName(views[2])), "Copied");
  EXPECT_EQ(+views[2].sheetFlag, 2);
  point ins{};
  EXPECT_TRUE(view_point_attr(views[2], kAtrPlotInsertion, ins));
  EXPECT_EQ(SheetViewCount, count + 1);
  buf->UndoStep();
  views = LayoutViews();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(+views[0].sheetFlag, 0);
  EXPECT_EQ(+views[1].sheetFlag, 0);
}

// A view moved to another sheet, then deleted: Undo brings it back at a new
// address, and the earlier steps still reach it. Each step back and forth
// gives the drawing exactly as it was, addresses aside.
TEST_F(LayoutMenusTest, EarlierStepsReachAViewThatUndoBroughtBack) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ASSERT_NE(buf, nullptr);
  UndoSetStopPoint(buf);
  const auto leave = [this] {
    for (int i = 0; i < 10 && StateOnStack(kMenuPlotter); ++i) Exit();
    ASSERT_FALSE(StateOnStack(kMenuPlotter));
  };
  const std::string empty = Image();
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "Plan");
  leave();
  const std::string made = Image();
  ASSERT_EQ(LayoutViews().size(), 1u);
  const lgl_addr address = LayoutViews()[0].addr;
  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(16);  // edit menu
  FnKey(18);  // move
  FnKey(1);   // "Plan"
  FnKey(2);   // to sheet 1
  leave();
  const std::string moved = Image();
  ASSERT_NE(moved, made);
  SetSavevarLayoutSheetStored(1);
  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(16);
  FnKey(15);  // delete
  FnKey(1);
  leave();
  ASSERT_TRUE(LayoutViews().empty());
  const std::string deleted = Image();
  // Other data takes the freed blocks: the view comes back elsewhere.
  lgl_addr taken = NilAddr();
  ASSERT_TRUE(blk_alloc(ActiveAddrSpace(), taken, kViewBlocks, true));

  buf->UndoStep();
  EXPECT_EQ(Image(), moved);
  ASSERT_EQ(LayoutViews().size(), 1u);
  const lgl_addr back = LayoutViews()[0].addr;
  EXPECT_FALSE(eq_lgl_addr(back, address));
  for (const std::string* expected : {&made, &empty}) {
    buf->UndoStep();
    EXPECT_EQ(Image(), *expected);
  }
  for (const std::string* expected : {&made, &moved, &deleted}) {
    buf->RedoStep();
    EXPECT_EQ(Image(), *expected);
  }
}

// The sheet menu copies sheet 0 onto sheet 1, then clears sheet 0 after
// the question; the answer no leaves it.
TEST_F(LayoutMenusTest, ASheetIsCopiedThenClearedAfterTheQuestion) {
  Made("One");
  Made("Two");
  int32_t yes = 0, no = 0;
  yesno_keys_get(yes, no);
  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(18);  // sheet menu
  FnKey(17);  // copy a sheet
  FnKey(1);   // from sheet 0
  FnKey(2);   // onto sheet 1
  Exit();
  Exit();
  FnKey(18);  // clear a sheet
  FnKey(1);
  FnKey(no);
  EXPECT_EQ(LayoutViews().size(), 4u);
  FnKey(1);
  FnKey(yes);
  const std::vector<ViewRecord> views = LayoutViews();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(+views[0].sheetFlag, 1);
  EXPECT_EQ(+views[1].sheetFlag, 1);
}

// The layers of a view: a layer key switches the layer in the view's list
// and back; a typed name picks the layer of that name.
TEST_F(LayoutMenusTest, ALayerKeyOrNameSwitchesTheLayerInTheView) {
  const lgl_addr view = Made("Plan");
  ASSERT_TRUE(lyr_create("Walls"));
  lgl_addr walls;
  ASSERT_TRUE(lyr_find("Walls", walls));
  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(16);
  FnKey(17);  // layers of a view
  FnKey(1);   // "Plan"
  ViewRecord v;
  ASSERT_TRUE(view_get(v, view));
  ASSERT_EQ(view_haslayer(v, walls), 0);  // made after the view
  TypeInField("walls");
  ASSERT_TRUE(view_get(v, view));
  EXPECT_NE(view_haslayer(v, walls), 0);
  TypeInField("Walls");
  ASSERT_TRUE(view_get(v, view));
  EXPECT_EQ(view_haslayer(v, walls), 0);
  // The view's own layer, current in it, hands the current layer over.
  const lgl_addr own = layer.addr;
  ASSERT_NE(view_haslayer(v, own), 0);
  TypeInField("walls");
  TypeInField(TrimBlanks(LyrFullName(layer)));
  ASSERT_TRUE(view_get(v, view));
  EXPECT_EQ(view_haslayer(v, own), 0);
  const lgl_addr current = v.curLayer;
  EXPECT_TRUE(eq_lgl_addr(current, walls));
}

// A layout view from a saved view with the link option on: the proposed
// name is the saved view's, and the new view carries the link.
TEST_F(LayoutMenusTest, ALayoutViewFromASavedViewKeepsTheLink) {
  ViewRecord base;
  view_getcurr(base);
  base.addr = NilAddr();
  base.next = NilAddr();
  base.prev = NilAddr();
  base.lyrFirst = NilAddr();
  base.lyrLast = NilAddr();
  base.atrFirst = NilAddr();
  base.atrLast = NilAddr();
  SetViewName(base, "Base");
  base.isSheet = 0;
  ASSERT_TRUE(view_add(base));
  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(17);  // from a saved view
  FnKey(18);  // link option on
  EXPECT_TRUE(SavevarLayoutLinkOption());
  FnKey(1);   // "Base"
  ASSERT_TRUE(StateOnStack(kMenuLayoutPlacement));
  Pick(0, 0);
  EXPECT_EQ(TheInputField().Text(), "Base");  // the proposed name
  TypeInField(TheInputField().Text());
  const std::vector<ViewRecord> views = LayoutViews();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(TrimBlanks(ViewName(views[0])), "Base");
  AtrRecord a;
  ASSERT_TRUE(atr_viewfind(views[0], "DetailLinked", a));
  EXPECT_EQ(TrimBlanks(AtrString(a)), "Base");
  EXPECT_TRUE(atr_viewfind(views[0], crc16str("Base"), a));
  EXPECT_TRUE(StateOnStack(kMenuPlotter));
}

// The plot options (Shift+F4): F2 switches the automatic extents, F1 asks
// for the tile columns and rows.
TEST_F(LayoutMenusTest, PlotOptionsSwitchAndAskForTiles) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(14);
  const bool extents = SavevarLayoutAutoExtents();
  FnKey(2);
  EXPECT_NE(SavevarLayoutAutoExtents(), extents);
  FnKey(1);
  TypeInField("2");
  TypeInField("3");
  EXPECT_EQ(SavevarSheetTileColumns(), 2);
  EXPECT_EQ(SavevarSheetTileRows(), 3);
  Exit();
  EXPECT_TRUE(StateOnStack(kMenuPlotter));
}

// Update (Shift+F4 of the edit menu) gives a view the layers the drawing
// showed when the plotter started; Undo takes them back.
TEST_F(LayoutMenusTest, UpdateTakesTheEntryLayersAndIsUndoable) {
  const lgl_addr view = Made("Plan");
  ASSERT_TRUE(lyr_create("Walls"));
  lgl_addr walls;
  ASSERT_TRUE(lyr_find("Walls", walls));
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ASSERT_NE(buf, nullptr);
  UndoSetStopPoint(buf);
  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(16);
  FnKey(14);  // update
  FnKey(1);
  ViewRecord v;
  ASSERT_TRUE(view_get(v, view));
  EXPECT_NE(view_haslayer(v, walls), 0);
  for (int i = 0; i < 4; ++i) Exit();
  ASSERT_FALSE(StateOnStack(kMenuPlotter));
  buf->UndoStep();
  ASSERT_TRUE(view_get(v, view));
  EXPECT_EQ(view_haslayer(v, walls), 0);
}

// Go to the model area (Shift+F5 of the edit menu): the view's scale
// becomes current and the plotter ends.
TEST_F(LayoutMenusTest, TheModelAreaOfAViewEndsThePlotter) {
  ScaleTable.currentIndex = 2;
  Made("Detail");
  ScaleTable.currentIndex = 1;
  menu_enter(kMenuPlotter);
  FnKey(11);
  FnKey(16);
  FnKey(16);  // model area
  FnKey(1);
  EXPECT_FALSE(StateOnStack(kMenuPlotter));
  EXPECT_EQ(ScaleTable.currentIndex, 2);
}

// A view made with the plot rotation on is framed turned: a quarter turn
// makes the frame of a wide drawing tall.
TEST_F(LayoutMenusTest, ATurnedViewHasATurnedFrame) {
  PlotPlacement.rotated = 1;
  PlotPlacement.angle = M_PI / 2;
  PlotPlacement.rotationCentre = point{0, 0, 0};
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "Turned");
  PlotPlacement.rotated = 0;
  PlotPlacement.angle = 0;
  const std::vector<detailrectype> frames = LayoutFrames();
  ASSERT_EQ(frames.size(), 1u);
  const double w = std::fabs(frames[0].corner2.x - frames[0].corner1.x);
  const double h = std::fabs(frames[0].corner2.y - frames[0].corner1.y);
  EXPECT_GT(w, 1.0);
  EXPECT_GT(h, 1.5 * w);
}

}  // namespace
}  // namespace krvn::test

// The layout menus while the sheet is shown: delete, update and a view's
// layers act on the sheet at once, the sheet menu goes back where it was
// called from, and the drawing window's refresh shows the sheet anew.
namespace krvn::test {
namespace {

class ShownSheetTest : public LayoutMenusTest {
 protected:
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const ViewRecord& v : LayoutViews()) out.push_back(TrimBlanks(ViewName(v)));
    return out;
  }
  // Pixels other than the background on the window inside a box of the
  // drawing window's current mapping (device pixels, y up).
  int InkIn(double x1, double y1, double x2, double y2) const {
    const QImage& image = surface->WindowImage();
    double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    view_dwg_to_pix(px1, py1, x1, y1);
    view_dwg_to_pix(px2, py2, x2, y2);
    const uint32_t background = window_background();
    int n = 0;
    for (int y = int(std::min(py1, py2)); y <= int(std::max(py1, py2)); ++y)
      for (int x = int(std::min(px1, px2)); x <= int(std::max(px1, px2)); ++x)
        if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
          n += platform::DevicePixel(image, x, y) != background;
    return n;
  }
  // The same for a part of the first frame, given as shares of its width
  // and height from its lower-left corner.
  int InkInFrame(double x1, double y1, double x2, double y2) const {
    const std::vector<detailrectype> frames = LayoutFrames();
    if (frames.empty()) return -1;
    const detailrectype& f = frames[0];
    const double left = std::min(f.corner1.x, f.corner2.x), width = std::fabs(f.corner2.x - f.corner1.x);
    const double bottom = std::min(f.corner1.y, f.corner2.y) * screen_aspect();
    const double height = std::fabs(f.corner2.y - f.corner1.y) * screen_aspect();
    const QImage& image = surface->WindowImage();
    const uint32_t background = window_background();
    int n = 0;
    for (int y = int(bottom + y1 * height); y <= int(bottom + y2 * height); ++y)
      for (int x = int(left + x1 * width); x <= int(left + x2 * width); ++x)
        if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
          n += platform::DevicePixel(image, x, y) != background;
    return n;
  }
  static bool ShowsLayoutMenu() { return lbl_caption_get(13) == lbl_caption(153); }
  static bool ShowsPlotMenu() { return lbl_caption_get(17) == lbl_caption(941); }
  void LeavePlotter() {
    for (int i = 0; i < 12 && StateOnStack(kMenuPlotter); ++i) Exit();
    ASSERT_FALSE(StateOnStack(kMenuPlotter));
  }
};

// Two views on the shown sheet, the upper one deleted from the edit menu:
// its lines leave the sheet, the lower one stays drawn and framed, and the
// delete menu stays. Undo brings the view back, Redo takes it again.
TEST_F(ShownSheetTest, ADeletedViewLeavesTheShownSheet) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 3, "Upper");  // its bottom line runs from (-2, 2) to (2, 2)
  NewLayoutView(0, -3, "Lower");  // and this one's from (-2, -4) to (2, -4)
  LeavePlotter();
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ASSERT_NE(buf, nullptr);
  UndoSetStopPoint(buf);
  menu_enter(kMenuPlotter);
  FnKey(11);
  ASSERT_EQ(LayoutFrameCount(), 2);
  ASSERT_GT(InkIn(-1.5, 1.95, 1.5, 2.05), 0);
  FnKey(16);  // edit menu
  FnKey(15);  // delete
  FnKey(1);   // "Upper"
  EXPECT_FALSE(StateOnStack(kMenuLayoutPlacement));
  EXPECT_EQ(Names(), std::vector<std::string>{"Lower"});
  EXPECT_EQ(InkIn(-1.5, 1.95, 1.5, 2.05), 0);
  EXPECT_GT(InkIn(-1.5, -4.05, 1.5, -3.95), 0);
  const std::vector<detailrectype> frames = LayoutFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(eq_lgl_addr(frames[0].view, LayoutViews()[0].addr));
  LeavePlotter();
  buf->UndoStep();
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Lower", "Upper"}));
  buf->RedoStep();
  EXPECT_EQ(Names(), std::vector<std::string>{"Lower"});
}

// A layer made after the view: updating the view on the shown sheet gives
// it the layer and draws the layer's line in its frame; switching the
// layer from the view's layer list erases it again. Undo takes the
// switch back.
TEST_F(ShownSheetTest, UpdateAndALayerSwitchRedrawTheViewOnTheSheet) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "Plan");  // the extents centre (2, 1) on the origin
  LeavePlotter();
  ASSERT_TRUE(lyr_create("Walls"));
  lgl_addr walls;
  ASSERT_TRUE(lyr_find("Walls", walls));
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{1, 1.5, 0};
  e.line.p2 = point{3, 1.5, 0};
  AddEntity(e, walls);  // across the middle half of the frame, 3/4 up
  const lgl_addr view = LayoutViews()[0].addr;

  menu_enter(kMenuPlotter);
  FnKey(11);
  ASSERT_EQ(InkInFrame(0.62, 0.65, 0.72, 0.85), 0);
  FnKey(16);
  FnKey(14);  // update
  FnKey(1);
  ViewRecord v;
  ASSERT_TRUE(view_get(v, view));
  EXPECT_NE(view_haslayer(v, walls), 0);
  const int drawn = InkInFrame(0.62, 0.65, 0.72, 0.85);
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(LayoutFrameCount(), 1);
  // The window still maps the sheet: a click on the view's frame edits it.
  Exit();
  Click(0, 0);
  EXPECT_TRUE(StateOnStack(kMenuLayoutPlacement));
  LeavePlotter();

  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ASSERT_NE(buf, nullptr);
  UndoSetStopPoint(buf);
  menu_enter(kMenuPlotter);
  FnKey(11);
  ASSERT_GT(InkInFrame(0.62, 0.65, 0.72, 0.85), 0);
  FnKey(16);
  FnKey(17);  // layers of a view
  FnKey(1);
  TypeInField("walls");
  ASSERT_TRUE(view_get(v, view));
  EXPECT_EQ(view_haslayer(v, walls), 0);
  EXPECT_LT(InkInFrame(0.62, 0.65, 0.72, 0.85), drawn / 4);  // erased but for stray edge pixels
  EXPECT_EQ(LayoutFrameCount(), 1);
  LeavePlotter();
  buf->UndoStep();
  ASSERT_TRUE(view_get(v, view));
  EXPECT_NE(view_haslayer(v, walls), 0);
  buf->RedoStep();
  ASSERT_TRUE(view_get(v, view));
  EXPECT_EQ(view_haslayer(v, walls), 0);
}

// Shift+F10 of the sheet menu goes back to where it was called from: the
// layout menu's Shift+F8 comes back to the layout menu, the plot menu's
// Shift+F7 and the sheet list of composition (Shift+F3) to the plot menu.
TEST_F(ShownSheetTest, TheSheetMenuGoesBackToItsCaller) {
  struct Case {
    const char* what;
    std::vector<int32_t> keys;  // function keys before the last Shift+F10
    bool layoutMenu;
  };
  const Case cases[] = {
      {"layout menu", {11, 18}, true},
      {"plot menu", {17}, false},
      {"composition's sheet list", {11, 18, 13, 20}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    menu_enter(kMenuPlotter);
    for (const int32_t k : c.keys) FnKey(k);
    ASSERT_EQ(lbl_caption_get(13), lbl_caption(1291));  // the sheet menu
    Exit();
    ASSERT_TRUE(StateOnStack(kMenuPlotter));
    EXPECT_EQ(ShowsLayoutMenu(), c.layoutMenu);
    EXPECT_EQ(ShowsPlotMenu(), !c.layoutMenu);
    LeavePlotter();
  }
}

// The view moved from outside while the sheet is shown: the frames no
// longer lie under the views until the drawing window's refresh shows the
// sheet anew, back in the layout menu.
TEST_F(ShownSheetTest, TheRefreshShowsTheSheetAnew) {
  menu_enter(kMenuPlotter);
  FnKey(11);
  NewLayoutView(0, 0, "Plan");
  detailrectype f;
  ASSERT_TRUE(LayoutFrameAt(point{0, 0, 0}, f));
  ScaleTable.cornerX += 3;
  ApplyScaleTableView();
  ASSERT_FALSE(LayoutFrameAt(point{-1.5, 0, 0}, f));
  Key(kCodeRefresh);
  ASSERT_TRUE(StateOnStack(kMenuPlotter));
  EXPECT_TRUE(ShowsLayoutMenu());
  ASSERT_TRUE(LayoutFrameAt(point{-1.5, 0, 0}, f));
  EXPECT_TRUE(LayoutFrameAt(point{1.5, 0, 0}, f));
  EXPECT_EQ(TrimBlanks(f.name), "Plan");
  EXPECT_GT(InkIn(-1.8, -1.05, 1.8, -0.95), 0);  // the bottom line again
}

}  // namespace
}  // namespace krvn::test
