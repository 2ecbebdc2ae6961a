// View symbols: a saved view's hidden-line picture stored as a symbol named
// after the view, made again on each call, each call one undo step, and the
// symbol kept as it was when the new picture holds nothing.
#include "views3d/view_symbols.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/settings_defaults.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "display/view_window.h"
#include "database/symbol_table.h"
#include "processing3d/hidden_line/hide_run.h"
#include "views3d/saved_views.h"
#include "views3d/view_command_fixture.h"

namespace krvn::test {
namespace {

class ViewSymbolTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    if (HasFatalFailure()) return;
    view_window_set(-500, -400, 500, 400);
    view_setup();
    SvApplyDefaults(Sv, Savevar);
    RegisterHiddenLineExports();
  }
  // A square face at height z, as a box's top.
  EntRecord Square(double cx, double half, double z) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    EntPolygon p = e.poly;
    const point v[4] = {{cx - half, -half, z}, {cx + half, -half, z}, {cx + half, half, z}, {cx - half, half, z}};
    p.nverts = 4;
    for (int k = 0; k < 4; ++k) {
      p.verts[k] = v[k];
      p.edgeflags[k] = 1;
    }
    p.top = v[0];
    e.poly = p;
    AddEntity(e, layer.addr);
    return e;
  }
  static lgl_addr SavedView(const std::string& name) {
    EXPECT_TRUE(AddNamedView(name));
    lgl_addr a;
    EXPECT_TRUE(view_findtrim(name, a));
    return a;
  }
  static bool Symbol(const std::string& name, SymRec& s) { return FindSymbolByName(ActiveAddrSpace(), name, s); }
  static int32_t SymbolEntities(const SymRec& s) {
    int32_t n = 0;
    EntRecord e;
    for (lgl_addr a = s.entfirst; !isnil(a) && n < 100000 && ent_get(e, a, false); a = e.next) ++n;
    return n;
  }
};

TEST_F(ViewSymbolTest, TheSymbolIsNamedAfterTheViewAndCarriesItsNameAndTheBrowserState) {
  Square(-150, 96, 0);
  Square(150, 96, 48);
  const lgl_addr view = SavedView("Boxes");
  const int32_t layers = numlayer();
  ASSERT_TRUE(ShowSavedView(view, false));
  SymRec s;
  ASSERT_TRUE(Symbol("Boxes", s));
  EXPECT_GE(SymbolEntities(s), 8) << "the two outlines, cut where the tiles meet";
  AtrRecord a;
  ASSERT_TRUE(atr_find(s.atrfirst, kSymAtrViewName, a));
  EXPECT_EQ(AtrString(a), "Boxes");
  ASSERT_TRUE(atr_find(s.atrfirst, kSymAtrBrowser, a));
  const std::vector<uint8_t> bytes = AtrStructData(a);
  ASSERT_EQ(bytes.size(), 12u);
  for (size_t k = 6; k < 12; ++k) EXPECT_EQ(bytes[k], 0) << "byte " << k;
  EXPECT_EQ(numlayer(), layers) << "the scratch layer is gone";
}

TEST_F(ViewSymbolTest, TheBrowserStateIsWrittenAsSixBytesThenZerosAndReadFromTheFirstSix) {
  const BrowserGeometry g{1, 0, 320};
  const auto bytes = EncodeBrowserGeometry(g);
  const uint8_t golden[12] = {1, 0, 0x40, 0x01, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.data(), golden, 12), 0);
  // Whatever follows the six bytes is not read.
  uint8_t stored[12];
  std::memcpy(stored, golden, 12);
  std::memset(stored + 6, 0xEE, 6);
  const BrowserGeometry back = DecodeBrowserGeometry(stored, 12);
  EXPECT_EQ(back.docked, 1);
  EXPECT_EQ(back.notFloating, 0);
  EXPECT_EQ(back.width, 320);
  EXPECT_EQ(DecodeBrowserGeometry(stored, 5).width, 0) << "too short: nothing";
}

TEST_F(ViewSymbolTest, ASecondCallReplacesTheSymbolAndUndoTakesEachAwayInOneStep) {
  Square(-150, 96, 0);
  EntRecord second = Square(150, 96, 48);
  const lgl_addr view = SavedView("Boxes");
  UndoSetStopPoint(undo.get());
  ASSERT_TRUE(ShowSavedView(view, false));
  UndoSetStopPoint(undo.get());
  SymRec s;
  ASSERT_TRUE(Symbol("Boxes", s));
  const int32_t first = SymbolEntities(s);
  const lgl_addr symbol = s.addr;
  ent_del(second);
  UndoSetStopPoint(undo.get());
  ASSERT_TRUE(ShowSavedView(view, false));
  UndoSetStopPoint(undo.get());
  ASSERT_TRUE(Symbol("Boxes", s));
  EXPECT_TRUE(eq_lgl_addr(s.addr, symbol)) << "one symbol of the name";
  EXPECT_GT(SymbolEntities(s), 0);
  EXPECT_LT(SymbolEntities(s), first) << "one outline now";
  undo->UndoStep();
  ASSERT_TRUE(Symbol("Boxes", s));
  EXPECT_EQ(SymbolEntities(s), first) << "the first picture is back";
  undo->UndoStep();  // the delete of the second square
  undo->UndoStep();
  EXPECT_FALSE(Symbol("Boxes", s) && SymbolEntities(s) > 0) << "no picture before the first call";
}

TEST_F(ViewSymbolTest, WhenNothingIsVisibleTheOldSymbolStays) {
  EntRecord only = Square(0, 96, 0);
  const lgl_addr view = SavedView("Boxes");
  ASSERT_TRUE(ShowSavedView(view, false));
  SymRec before;
  ASSERT_TRUE(Symbol("Boxes", before));
  ent_del(only);
  EXPECT_FALSE(ShowSavedView(view, false));
  SymRec s;
  ASSERT_TRUE(Symbol("Boxes", s));
  EXPECT_EQ(SymbolEntities(s), SymbolEntities(before)) << "the old picture";
  AtrRecord a;
  EXPECT_TRUE(atr_find(s.atrfirst, kSymAtrViewName, a));
}

TEST_F(ViewSymbolTest, AViewThatCannotBeReadMakesNothing) {
  EXPECT_FALSE(ShowSavedView(NilAddr(), false));
  SymRec s;
  EXPECT_FALSE(Symbol("", s));
}

}  // namespace
}  // namespace krvn::test
