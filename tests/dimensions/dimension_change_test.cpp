// The dimension change command (menu 314) through the command driver: the
// marked settings reach the dimensions of a selection and nothing else of
// them; the settings typed on the way come back when the command ends, and
// nothing else the user changed meanwhile is undone; Undo and Redo take
// the change back and give it again.
#include <sstream>

#include "database/layers.h"
#include "database/undo_buffer.h"
#include "dimension_fixture.h"
#include "display/display_hooks.h"
#include "text/dimensions/dim_change.h"

namespace krvn::test {
namespace {

class DimChangeTest : public DimensionTest {
 protected:
  void SetUp() override {
    DimensionTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDisplayHooks();
    UseUndo();
  }
  EntRecord Add(lgl_addr on) {
    EntRecord e = Dim(point{50, 50, 0}, point{250, 50, 0}, point{150, 120, 0});
    AddEntity(e, on);
    return e;
  }
  void Area() {
    FnKey(3);
    Click(10, 10);
    Click(390, 290);
  }
  static std::string Drawing() {
    std::ostringstream out;
    for (const EntRecord& e : Stored()) {
      out << static_cast<int>(e.kind);
      if (e.kind == kEntDimension) {
        const EntDimension d = e.dim;
        out << " " << d.dmaspct << " " << d.dmtxtwt << " " << int{d.dimtih} << " " << d.dimint2;
      }
      out << "\n";
    }
    return out.str();
  }
};

TEST_F(DimChangeTest, MarkedTextSettingsReachTheSelectionAndTheSettingsComeBack) {
  Add(layer.addr);
  SetSavevarDmtxtwt(3);  // not marked: the dimension keeps its own
  const std::string before = Drawing();
  undo->AddStop();
  mstate_result(kMenuDimChange);
  FnKey(8);    // the text group
  FnKey(4);    // aspect, asked at once
  TypeInField("2");
  FnKey(6);    // inside horizontal: marked true
  FnKey(7);    // and changed to false, still marked
  Exit();      // back to the main keys
  SetSavevarZBase(77);  // a change of the user's meanwhile
  Area();
  std::vector<EntRecord> dims = Dims();
  ASSERT_EQ(dims.size(), 1u);
  {
    const EntDimension d = dims[0].dim;
    EXPECT_EQ(Copy(d.dmaspct), 2);
    EXPECT_EQ(Copy(d.dimtih), 0);
    EXPECT_NE(Copy(d.dmtxtwt), 3) << "the weight was not marked";
  }
  Exit();
  undo->AddStop();
  const std::string after = Drawing();
  EXPECT_NE(after, before);
  EXPECT_EQ(SavevarDmaspct(), 1) << "the typed aspect is not kept";
  EXPECT_EQ(SavevarZBase(), 77) << "an unrelated setting is not undone";
  int steps = 0;
  for (; Drawing() != before && steps < 10; ++steps) undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  for (int i = 0; i < steps; ++i) undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(DimChangeTest, AGroupLeftWithoutMarksIsOffAndChoicesToggle) {
  Add(layer.addr);
  SetSavevarDimtih(false);
  mstate_result(kMenuDimChange);
  FnKey(8);
  FnKey(6);  // marked true
  FnKey(6);  // the same value again: unmarked
  Exit();    // nothing marked: the group is off again
  Area();
  const EntDimension d = Dims()[0].dim;
  EXPECT_EQ(Copy(d.dimtih), 0);
  Exit();
  EXPECT_FALSE(SavevarDimtih()) << "restored";
}

// The unit keys choose the override; pressing the current choice clears it.
TEST_F(DimChangeTest, UnitChoiceSetsTheOverride) {
  struct Case {
    std::vector<int32_t> keys;
    int32_t override;
  };
  const Case cases[] = {{{1}, 0}, {{2}, 100}, {{4}, 102}, {{11}, 109}, {{12}, 110}, {{4, 4}, 105}};
  for (const Case& c : cases) {
    EntRecord e = Dim(point{50, 50, 0}, point{250, 50, 0}, point{150, 120, 0});
    EntDimension d = e.dim;
    d.dimint2 = 105;
    e.dim = d;
    AddEntity(e, layer.addr);
    mstate_result(kMenuDimChange);
    FnKey(11);
    for (int32_t k : c.keys) FnKey(k);
    Exit();
    Area();
    Exit();
    const EntDimension got = Dims().back().dim;
    EXPECT_EQ(Copy(got.dimint2), c.override) << c.keys.size() << " " << c.keys[0];
    EntRecord last = Dims().back();
    ent_del(last);
  }
}

TEST_F(DimChangeTest, LockedLayersAndOtherKindsAreLeftAlone) {
  const LyrRecord locked = NewLayer();
  Add(locked.addr);
  Add(layer.addr);
  lyr_lock(locked.addr, true);
  mstate_result(kMenuDimChange);
  FnKey(10);  // arrows
  FnKey(5);   // size
  TypeInField("2");
  Exit();
  SetSavevarLayerSearch(true);
  Area();
  Exit();
  int changed = 0;
  for (const EntRecord& e : Dims()) {
    const EntDimension d = e.dim;
    changed += d.dimasz == 2;
  }
  EXPECT_EQ(changed, 1);
}

// The text-moving mode: a picked dimension's text goes where the drag
// ends, the text size typed for the drag does not stay; the reset over a
// selection puts texts back to their computed places.
TEST_F(DimChangeTest, TextMovingPlacesTheTextAndTheResetTakesItBack) {
  Add(layer.addr);
  const double size = SavevarDimtxtsz();
  mstate_result(kMenuDimChange);
  FnKey(12);
  Click(150, 52);   // on the dimension
  Click(300, 200);  // the text's new place
  {
    const EntDimension d = Dims()[0].dim;
    EXPECT_EQ(Copy(d.txtplaced), 1);
    EXPECT_EQ(Copy(d.p4.x), 300);
    EXPECT_EQ(Copy(d.p4.y), 200);
  }
  EXPECT_EQ(SavevarDimtxtsz(), size);
  Click(150, 52);  // again, and leave the drag
  Exit();
  EXPECT_EQ(Copy(Dims()[0].dim.txtplaced), 1) << "unchanged";
  FnKey(1);  // the reset over a selection
  Area();
  EXPECT_EQ(Copy(Dims()[0].dim.txtplaced), 0);
  Exit();  // the reset selection
  Exit();  // the command
  EXPECT_EQ(SavevarDimtxtsz(), size);
}

}  // namespace
}  // namespace krvn::test
