// The leader (menu 309) and the settings menus through the command driver:
// a caller state enters the menu with its argument block as the dimension
// commands do; the drawing is compared after Undo and Redo.
#include <cstring>
#include <sstream>

#include "commands/command_state.h"
#include "commands/request_functions.h"
#include "commands/yes_no.h"
#include "core/settings.h"
#include "database/undo_buffer.h"
#include "dimension_fixture.h"
#include "text/dimensions/dim_commands.h"

namespace krvn::test {
namespace {

constexpr int32_t kCallerMenu = 4031;

class DimMenuTest : public DimensionTest {
 protected:
  void SetUp() override {
    DimensionTest::SetUp();
    if (HasFatalFailure()) return;
    UseUndo();
    dim = Dim({0, 0, 0}, {100, 0, 0}, {0, 40, 0});
    std::memset(&args, 0, sizeof args);
    args.dim = &dim;
    args.value[0] = 3;
    std::memcpy(args.value + 1, "100", 3);
    Script(kCallerMenu, 8, [this](uint8_t action, void*, void*) {
      if (action != kActionEnter) return kResultDone;
      MState().next_args = target == kMenuDimLeader ? static_cast<void*>(&args) : static_cast<void*>(&kind);
      return target;
    });
  }
  void Start(int32_t menu) {
    target = menu;
    GetCurrentUndoBuf()->AddStop();
    UndoSetStopPoint(GetCurrentUndoBuf());
    mstate_result(kCallerMenu);
  }
  std::string Drawing() {
    std::ostringstream out;
    for (const EntRecord& e : Stored()) {
      out << static_cast<int>(e.kind);
      if (e.kind == kEntText) out << " " << e.text.text.str() << " " << Copy(e.text.p1.x) << "," << Copy(e.text.p1.y);
      if (e.kind == kEntLine) out << " " << Copy(e.line.p1.x) << "," << Copy(e.line.p2.x);
      out << "\n";
    }
    return out.str();
  }

  EntRecord dim;
  DimLeaderArgs args;
  int32_t kind = kDimKindLinear;
  int32_t target = 0;
};

TEST_F(DimMenuTest, LeaderExitAtTheFirstPointMakesNothing) {
  Start(kMenuDimLeader);
  Exit();
  EXPECT_EQ(Copy(dim.dim.nextra), 0);
  EXPECT_EQ(Copy(dim.dim.hasextra), 0);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(DimMenuTest, LeaderTakesNinePointsAtMost) {
  Start(kMenuDimLeader);
  for (int i = 0; i < 9; ++i) Click(10 * i, 5 * i);
  // The ninth point finished: the command is gone without the exit key.
  EXPECT_NE(Menu(), kMenuDimLeader);
  EXPECT_EQ(Copy(dim.dim.nextra), 9);
  EXPECT_EQ(Copy(dim.dim.hasextra), 1);
  EXPECT_EQ(Copy(dim.dim.extrapts[8].x), 80.0);
  // Associative: the leader stays in the record, nothing is stored.
  EXPECT_TRUE(Stored().empty());
}

TEST_F(DimMenuTest, PlainLeaderMakesItsTextsOnce) {
  SetSavevarDimAssociative(false);
  const std::string before = Drawing();
  Start(kMenuDimLeader);
  Click(0, 0);
  Click(40, 30);
  Click(80, 30);
  Exit();
  const std::vector<std::string> texts = Texts(Stored());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "100");
  const std::string after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(DimMenuTest, LeaderDrawsItsPieces) {
  Start(kMenuDimLeader);
  Click(0, 0);
  Click(40, 30);
  Click(80, 30);
  Exit();
  const std::vector<EntRecord> pieces = Explode(dim);
  // Two segments, the landing and two arrow barbs; one text.
  EXPECT_EQ(Count(pieces, kEntLine), 4 + 1);
  EXPECT_EQ(Count(pieces, kEntText), 1);
}

TEST_F(DimMenuTest, LinesMenuIncrementAndPrefix) {
  SetSavevarFixddis(true);
  SetSavevarDimdli(100);
  Start(kMenuDimLines);
  FnKey(6);
  TypeInField("-24");  // inches: 24 x 32 units, made positive
  EXPECT_DOUBLE_EQ(SavevarDimdli(), 768.0);
  EXPECT_TRUE(SavevarFixddis());
  FnKey(6);
  TypeInField("0");
  EXPECT_DOUBLE_EQ(SavevarDimdli(), 0.0);
  EXPECT_FALSE(SavevarFixddis());
  // Prefix on, then an empty text: off again.
  FnKey(17);
  TypeInField("");
  EXPECT_FALSE(SavevarDimPrefix());
  Exit();
  EXPECT_NE(Menu(), kMenuDimLines);
}

TEST_F(DimMenuTest, AngularLinesMenuAsksAnglesAndHasNoRoundOff) {
  kind = kDimKindAngular;
  SetSavevarDimtol(true);
  Start(kMenuDimLines);
  FnKey(15);
  TypeInField("2");
  EXPECT_NEAR(SavevarDimAngPlusTol(), 2 * 3.14159265358979323846 / 180, 1e-9);
  EXPECT_DOUBLE_EQ(SavevarDimtp(), 0.0);
  FnKey(12);  // no round-off for angles: still the key menu
  FnKey(15);
  TypeInField("1");
  EXPECT_NEAR(SavevarDimAngPlusTol(), 3.14159265358979323846 / 180, 1e-9);
  Exit();
}

TEST_F(DimMenuTest, ArrowMenuChoosesTheEndMark) {
  Start(kMenuDimArrows);
  FnKey(1);
  EXPECT_EQ(SavevarDimtic(), kDimArrowHead);
  FnKey(6);
  TypeInField("4");
  EXPECT_DOUBLE_EQ(SavevarArratio(), 4.0);
  FnKey(3);
  EXPECT_EQ(SavevarDimtic(), kDimDot);
  FnKey(7);
  EXPECT_TRUE(SavevarFilledarrow());
  Exit();
}

TEST_F(DimMenuTest, TextMenuLocksSizesAndStepsThePlotScaleWithinItsTable) {
  SetSavevarTxtuseplt(true);
  SetSavevarDimAssociative(true);
  SetSavevarDimLockTextSize(false);
  for (int32_t i = 0; i < kScaleEntries; ++i) ScaleTable.factors[i] = i < 4 ? 8.0 * (i + 1) : 0.0;
  SetSavevarPlotScaleIndex(3);
  ScaleTable.currentIndex = 3;
  Start(kMenuDimText);
  FnKey(16);
  EXPECT_TRUE(SavevarDimLockTextSize());
  EXPECT_EQ(Errors().back(), 5311);
  Key(kKeyPageUp);
  EXPECT_EQ(SavevarPlotScaleIndex(), 4);
  Key(kKeyPageUp);
  EXPECT_EQ(SavevarPlotScaleIndex(), 4) << "the last entry of the table";
  Key(kKeyPageDown);
  EXPECT_EQ(SavevarPlotScaleIndex(), 3);
  SetSavevarTxtuseplt(false);
  FnKey(16);
  EXPECT_TRUE(SavevarDimLockTextSize()) << "without plot-scale text the lock is not offered";
  Key(kKeyPageDown);
  EXPECT_EQ(SavevarPlotScaleIndex(), 3);
  Exit();
}

TEST_F(DimMenuTest, TextMenuKnockOutSubMenuSwitchesAndReturns) {
  SetSavevarDimKnockOut(false);
  SetSavevarDimKnockOutBorder(false);
  int32_t on = 0, off = 0;
  yesno_keys_get(on, off);
  Start(kMenuDimText);
  FnKey(18);  // the sub-menu
  FnKey(on);
  EXPECT_TRUE(SavevarDimKnockOut());
  EXPECT_EQ(Errors().back(), 5646);
  if (off != 20) {
    FnKey(off);
    EXPECT_FALSE(SavevarDimKnockOut());
    EXPECT_EQ(Errors().back(), 5647);
  }
  const int32_t depth = Depth();
  Exit();  // back to the text menu's keys
  EXPECT_EQ(Depth(), depth) << "still in the text menu";
  FnKey(16);  // a key of the text menu again
  Exit();
  EXPECT_LT(Depth(), depth);
}

// With the "off" key on the exit key the INI may ask that a choice leaves
// the knock-out sub-menu at once; otherwise it stays for more choices.
TEST_F(DimMenuTest, KnockOutChoiceLeavesTheSubMenuWhenTheOffKeyIsTheExit) {
  for (const bool leave : {false, true}) {
    SCOPED_TRACE(leave);
    MessageTexts({{1776, "7"}, {1777, "20"}});
    int32_t on = 0, off = 0;
    OnOffKeyPositions(on, off);
    ASSERT_EQ(on, 7);
    ASSERT_EQ(off, 20);
    Write_Ini_Bool("General", "Exit LockSize On Selection", leave);
    SetSavevarDimKnockOut(false);
    SetSavevarTxtuseplt(false);
    Start(kMenuDimText);
    FnKey(18);
    FnKey(7);  // knock-out on
    EXPECT_TRUE(SavevarDimKnockOut());
    FnKey(5);  // back in the text menu key 5 switches plot-scale text
    EXPECT_EQ(SavevarTxtuseplt(), leave);
    if (!leave) Exit();  // the sub-menu
    Exit();
  }
}

TEST_F(DimMenuTest, FixedDistanceSnapKeepsTheIncrement) {
  SetSavevarDimdli(24);
  SetSavevarDimOrientation(0);
  // The cursor above: the line lies 24 beyond the upper point.
  const point p = DimFixedDistanceSnap({0, 0, 0}, {100, 50, 0}, {30, 90, 0});
  EXPECT_NEAR(p.y, 74, 1e-9);
  const point q = DimFixedDistanceSnap({0, 0, 0}, {100, 50, 0}, {30, -90, 0});
  EXPECT_NEAR(q.y, -24, 1e-9);
}

TEST_F(DimMenuTest, ThinningKeepsOnePointOfACluster) {
  SetSavevarMindimm(5);
  point list[4] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}};
  int32_t last = 4;
  DimThinList(list, 1, last);
  EXPECT_EQ(last, 1);
  point pts[3] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
  int32_t index = 2;
  point a{}, b{};
  ASSERT_TRUE(DimNextPair(pts, index, 3, 1, a, b));
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(b.x, 10);
  ASSERT_TRUE(DimNextPair(pts, index, 3, 0, a, b));
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(b.x, 20);
  EXPECT_FALSE(DimNextPair(pts, index, 3, 0, a, b));
}

}  // namespace
}  // namespace krvn::test
