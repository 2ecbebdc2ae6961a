// The linear dimension command (menu 301) through the command driver: two
// picks and the line point store one dimension; short measures are
// refused; baseline and chain series continue from the last dimension;
// with associative dimensioning off the pieces are plain entities; the
// units sub-menu; each change undone and redone as a whole.
#include <sstream>

#include "commands/command_state.h"
#include "commands/input_delivery.h"
#include "database/undo_buffer.h"
#include "dimension_fixture.h"
#include "database/entity_text.h"
#include "text/dimensions/dim_linear.h"

namespace krvn::test {
namespace {

class DimLinearTest : public DimensionTest {
 protected:
  void SetUp() override {
    DimensionTest::SetUp();
    if (HasFatalFailure()) return;
    UseUndo();
    SetSavevarDimAutoText(true);
    SetSavevarFixddis(false);
    SetSavevarDmdirect(false);
    SetSavevarDimUnitOverride(0);
    SetSavevarDimdli(50);
  }
  void Start() {
    undo->AddStop();
    before = Drawing();
    mstate_result(kMenuDimLinear);
  }
  // Every stored entity with the fields a dimension command writes.
  static std::string Drawing() {
    std::ostringstream out;
    for (const EntRecord& e : Stored()) {
      out << static_cast<int>(e.kind) << " L" << e.layer.page << ":" << e.layer.offset;
      if (e.kind == kEntDimension) {
        const EntDimension d = e.dim;
        out << " " << d.p1.x << "," << d.p1.y << " " << d.p2.x << "," << d.p2.y << " " << d.p3.x << "," << d.p3.y
            << " m" << d.measlen << " se" << int{d.dimse1} << " x" << d.dimexo2 << " s" << d.dimint1;
      }
      if (e.kind == kEntText) out << " " << e.text.text.str();
      if (e.kind == kEntLine) out << " " << Copy(e.line.p1.x) << "," << Copy(e.line.p1.y);
      out << "\n";
    }
    return out.str();
  }
  void ExpectUndoRedo() {
    undo->AddStop();
    const std::string after = Drawing();
    ASSERT_NE(after, before);
    // One step for each stored dimension.
    int steps = 0;
    for (; Drawing() != before && steps < 10; ++steps) undo->UndoStep();
    EXPECT_EQ(Drawing(), before) << "undone";
    EXPECT_EQ(steps, expectedSteps);
    for (int i = 0; i < steps; ++i) undo->RedoStep();
    EXPECT_EQ(Drawing(), after) << "redone";
  }
  std::string before;
  int expectedSteps = 1;
};

TEST_F(DimLinearTest, TwoPicksAndTheLinePointStoreOneDimension) {
  Start();
  Click(0, 0);
  Click(1920, 0);
  Click(960, 480);
  const std::vector<EntRecord> dims = Dims();
  ASSERT_EQ(dims.size(), 1u);
  const EntDimension d = dims[0].dim;
  EXPECT_DOUBLE_EQ(d.measlen, 1920.0);
  EXPECT_DOUBLE_EQ(d.p3.y, 480.0) << "the line point is the first foot";
  EXPECT_DOUBLE_EQ(d.p3.x, 0.0);
  ExpectUndoRedo();
}

TEST_F(DimLinearTest, AMeasureOfOneUnitIsRefusedAndTheSecondPointAskedAgain) {
  SetSavevarDimOrientation(0);
  Start();
  Click(0, 0);
  Click(1, 0);
  EXPECT_EQ(Errors().back(), 724);
  // Vertical points measured horizontally are refused as well.
  Click(0, 300);
  EXPECT_EQ(Errors().back(), 724);
  Click(200, 0);
  Click(100, 60);
  ASSERT_EQ(Dims().size(), 1u);
  EXPECT_DOUBLE_EQ(EntDimension{Dims()[0].dim}.measlen, 200.0);
}

TEST_F(DimLinearTest, AChainContinuesFromTheLastSecondPointWithoutItsFirstExtensionLine) {
  Start();
  Click(0, 0);
  Click(200, 0);
  Click(100, 60);
  FnKey(10);  // chain
  Click(500, 0);
  Click(800, 0);
  Exit();
  const std::vector<EntRecord> dims = Dims();
  ASSERT_EQ(dims.size(), 3u);
  for (size_t i = 1; i < dims.size(); ++i) {
    const EntDimension d = dims[i].dim, prev = dims[i - 1].dim;
    EXPECT_DOUBLE_EQ(d.p1.x, prev.p2.x) << i;
    EXPECT_DOUBLE_EQ(d.p3.y, 60.0) << "the chain keeps its line";
    EXPECT_EQ(d.dimse1, 1) << i;
  }
  EXPECT_DOUBLE_EQ(EntDimension{dims[2].dim}.measlen, 300.0);
}

TEST_F(DimLinearTest, ABaselineStepsOutwardFromTheFirstPoint) {
  Start();
  Click(0, 0);
  Click(200, 0);
  Click(100, 60);
  FnKey(9);  // baseline
  Click(400, 0);
  Click(700, 0);
  const std::vector<EntRecord> dims = Dims();
  ASSERT_EQ(dims.size(), 3u);
  for (size_t i = 1; i < dims.size(); ++i) {
    const EntDimension d = dims[i].dim;
    EXPECT_DOUBLE_EQ(d.p1.x, 0.0) << i;
    EXPECT_DOUBLE_EQ(d.p3.y, 60.0 + 50.0 * static_cast<double>(i)) << "each line dimdli further out";
    EXPECT_EQ(d.dimint1, static_cast<int32_t>(i)) << "the series position";
    // The first point's extension line starts past the last one's end.
    EXPECT_GT(d.dimexo2, SavevarDimexo1()) << i;
  }
  EXPECT_DOUBLE_EQ(EntDimension{dims[2].dim}.measlen, 700.0);
  expectedSteps = 3;
  ExpectUndoRedo();
}

TEST_F(DimLinearTest, WithoutAssociativityThePiecesArePlainEntities) {
  SetSavevarDimAssociative(false);
  Start();
  Click(0, 0);
  Click(200, 0);
  Click(100, 60);
  Type("");  // the offered value text
  const std::vector<EntRecord> all = Stored();
  EXPECT_EQ(Count(all, kEntDimension), 0);
  EXPECT_GE(Count(all, kEntLine), 3);
  const std::vector<std::string> texts = Texts(all);
  ASSERT_EQ(texts.size(), 1u) << "the value text is made once";
  EXPECT_EQ(texts[0], "6.25");  // 200 units are 6.25 inches
  ExpectUndoRedo();
}

TEST_F(DimLinearTest, UnitKeysOnlyWithAssociativity) {
  Start();
  FnKey(8);
  FnKey(2);
  EXPECT_EQ(SavevarDimUnitOverride(), 101);
  FnKey(12);  // no meaning
  EXPECT_EQ(SavevarDimUnitOverride(), 101);
  FnKey(20);
  FnKey(8);  // an override set: F8 clears it
  EXPECT_EQ(SavevarDimUnitOverride(), 0);
  const int32_t depth = Depth();
  SetSavevarDimAssociative(false);
  FnKey(8);
  EXPECT_EQ(SavevarDimUnitOverride(), 0) << "no units sub-menu";
  EXPECT_GE(Depth(), depth);
}

TEST_F(DimLinearTest, OrientationKeysWriteTheirMessages) {
  Start();
  FnKey(2);
  EXPECT_EQ(SavevarDimOrientation(), 1);
  EXPECT_EQ(Errors().back(), 695);
  Click(0, 0);
  Click(0, 300);
  Click(80, 150);
  ASSERT_EQ(Dims().size(), 1u);
  EXPECT_DOUBLE_EQ(EntDimension{Dims()[0].dim}.measlen, 300.0);
  FnKey(5);
  EXPECT_FALSE(SavevarDimAssociative());
  EXPECT_EQ(Errors().back(), 1023);
}

TEST_F(DimLinearTest, TheRootMenuPutsTheTextSettingsBackOnLeaving) {
  namespace ts = text_settings;
  Savevar.Set<double>(ts::kTextAngle, 0.5);
  Savevar.Set<int32_t>(ts::kTextWeight, 3);
  Savevar.Set<double>(ts::kTextSlant, 0.25);
  Savevar.Set<double>(ts::kTextAspect, 2.0);
  SetSavevarZBase(7);
  SetSavevarZHeight(9);
  SetSavevarUnitSystem(kUnitDecimalInch);
  mstate_result(kMenuDimRoot);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextAngle), 0.0);
  EXPECT_DOUBLE_EQ(SavevarZHeight(), 7.0) << "the Z height is the Z base while dimensioning";
  FnKey(1);
  EXPECT_EQ(Errors().back(), 694) << "the linear command runs";
  SetSavevarUnitSystem(kUnitMetres);  // as a command could change it
  Exit();  // leaves the linear command
  Exit();  // leaves the root menu
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextAngle), 0.5);
  EXPECT_EQ(Savevar.Get<int32_t>(ts::kTextWeight), 3);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextSlant), 0.25);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(ts::kTextAspect), 2.0);
  EXPECT_DOUBLE_EQ(SavevarZHeight(), 9.0);
  EXPECT_EQ(SavevarUnitSystem(), kUnitDecimalInch);
}

}  // namespace
}  // namespace krvn::test
