// The line-type command, its choosers and hot keys through the headless
// driver: menus entered, keys pressed and lines picked as a user does, then
// the current properties, the drawing's line-type table and the files
// written compared.

#include <algorithm>
#include <cmath>

#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/layers.h"
#include "edit2d/select_fixture.h"
#include "styles/line_type_commands/line_type_command.h"
#include "styles/line_type_commands/style_preview.h"
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "styles/line_type_commands/linetype_manager.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class LineTypeCommandTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    InstallLineTypeHooks();
    InstallBuiltinWinLineStyles(&space);
    setMessageTexts("KrvnWin.Msg", {{135, "Solid"}, {136, "Dotted"}, {137, "Dashed"}, {138, "Dash-dot"},
                                    {kMsgLineTypeExt, ".klt"}});
    Write_Ini_Bool("LineTypes", "ShowExternal", true);
    StateRec.props.ltype = 1;
    StateRec.props.weight = 1;
    rootDepth = Depth();
  }
  int32_t rootDepth = 0;
  void WriteType(const std::string& name) const {
    writeFile("Support Files/Line Types/" + name + ".klt",
              "[Line Definition]\r\nSegments=2\r\nFactor=24\r\nSeg1=0.5 0\r\nSeg2=100.5 0\r\n");
  }
  static line_desc Def(const std::string& name) {
    line_desc d;
    d.name = name;
    d.factor = 10.0;
    d.segments = {Point2D{0.5, 0}, Point2D{100.5, 0}};
    d.count = 2;
    return d;
  }
  void Put(int32_t slot, const std::string& name) {
    FreeLineTypeSlot(&space, slot);
    space.lineTypes[slot] = NewLineDesc(Def(name), slot);
  }
  int32_t Current() const { return StateRec.props.ltype; }
  int LastError() const {
    const std::vector<int> e = Errors();
    return e.empty() ? 0 : e.back();
  }
};

// ---- the pattern of picked lines ------------------------------------------------------------------

std::unique_ptr<TLineObject> Piece(double x1, double y1, double x2, double y2) {
  return std::make_unique<TLineObject>(TLineObject{point{x1, y1, 0}, point{x2, y2, 0}});
}

TEST(LineTypeFromPiecesTest, TwoLinesMakeDashesWithPenUpMoves) {
  struct Case {
    const char* what;
    bool reversed;
    std::vector<Point2D> expected;
  };
  const Case cases[] = {
      {"in drawing order", false, {{0.25, 0}, {100.25, 0}, {0.25, 0}, {100.25, 0}}},
      // The pen goes back to the first line, then forward to the end.
      {"picked in the opposite order", true, {{100.5, 0}, {0.25, 0}, {99.25, 0}, {0.25, 0}, {100.75, 0}}},
  };
  for (const Case& c : cases) {
    LinePieces pieces;
    pieces.push_back(Piece(0, 0, 0, 0));
    if (c.reversed) {
      pieces.push_back(Piece(2, 0, 3, 0));
      pieces.push_back(Piece(0, 0, 1, 0));
    } else {
      pieces.push_back(Piece(0, 0, 1, 0));
      pieces.push_back(Piece(2, 0, 3, 0));
    }
    pieces.push_back(Piece(4, 0, 4, 0));
    line_desc d;
    ASSERT_TRUE(LineTypeFromPieces(pieces, point{0, 0, 0}, point{4, 0, 0}, d)) << c.what;
    ASSERT_EQ(d.segments.size(), c.expected.size()) << c.what;
    EXPECT_EQ(d.count, c.expected.size()) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_DOUBLE_EQ(d.segments[i].x, c.expected[i].x) << c.what << " " << i;
      EXPECT_DOUBLE_EQ(d.segments[i].y, c.expected[i].y) << c.what << " " << i;
    }
  }
}

TEST(LineTypeFromPiecesTest, NoWidthOrNoPieceMakesNothing) {
  LinePieces two;
  two.push_back(Piece(0, 0, 0, 0));
  two.push_back(Piece(4, 0, 4, 0));
  line_desc d;
  EXPECT_FALSE(LineTypeFromPieces(two, point{0, 0, 0}, point{4, 0, 0}, d));
  LinePieces flat;
  flat.push_back(Piece(1, 0, 1, 0));
  flat.push_back(Piece(1, 0, 1, 2));
  flat.push_back(Piece(1, 0, 1, 0));
  EXPECT_FALSE(LineTypeFromPieces(flat, point{1, 0, 0}, point{1, 2, 0}, d));
}

TEST_F(LineTypeCommandTest, DefiningFromTwoPickedLinesWritesTheFileAndTakesTheFirstFreeSlot) {
  Line(point{0, 0, 0}, point{1, 0, 0});
  Line(point{2, 0, 0}, point{3, 0, 0});
  Put(5, "Taken");
  const std::string before = Drawing();

  mstate_result(kMenuLineType);
  FnKey(13);
  TypeInField("Picked");
  Click(0, 0);  // start
  Pick(0.5, 0);
  Pick(2.5, 0);
  FnKey(18);
  Click(4, 0);  // end

  const line_desc* d = LineTypeSlot(&space, 6);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->name, "Picked");
  EXPECT_EQ(d->endCorrection, 1);
  EXPECT_DOUBLE_EQ(d->factor, kDefaultLineTypeSpacing);
  ASSERT_EQ(d->segments.size(), 4u);
  EXPECT_DOUBLE_EQ(d->segments[0].x, 0.25);
  EXPECT_DOUBLE_EQ(d->segments[1].x, 100.25);
  const std::string file = readFile("Support Files/Line Types/Picked.klt");
  EXPECT_NE(file.find("=0.25"), std::string::npos) << file;
  EXPECT_NE(file.find("=100.25"), std::string::npos) << file;
  EXPECT_EQ(file.find("0,25"), std::string::npos) << file;
  EXPECT_EQ(Drawing(), before) << "the entities are not changed";
  EXPECT_EQ(ssLength(kSelSetLineType), 0);
  Exit();
  EXPECT_EQ(Depth(), rootDepth) << Menu() << " " << StateRec.props.ltype;
}

TEST_F(LineTypeCommandTest, BadAndTakenNamesAreAskedAgain) {
  Put(5, "Taken");
  mstate_result(kMenuLineType);
  FnKey(13);
  TypeInField("a|b");
  EXPECT_EQ(LastError(), kMsgLineTypeNameBad);
  TypeInField("taken");
  EXPECT_EQ(LastError(), kMsgLineTypeNameTaken);
  TypeInField("Fresh");
  Exit();  // the start point: back to the main menu
  Exit();
  EXPECT_EQ(Depth(), rootDepth);
  EXPECT_EQ(LineTypeSlot(&space, 6), nullptr);
}

TEST_F(LineTypeCommandTest, ChoosingABuiltInTypeTakesItsSpacingAndTheSpacingKeySetsIt) {
  SetSavevarLineTypeSpacing(2, 48.0);
  mstate_result(kMenuLineType);
  FnKey(3);  // the third name: a built-in type
  EXPECT_EQ(Current(), 3);
  EXPECT_DOUBLE_EQ(StateRec.props.spacing, 48.0);
  FnKey(15);
  TypeInField("50");  // feet, in the drawing's default units
  EXPECT_DOUBLE_EQ(SavevarLineTypeSpacing(2), 50.0 * 384);
  EXPECT_DOUBLE_EQ(StateRec.props.spacing, 50.0 * 384);
  FnKey(16);
  TypeInField("0");
  const std::vector<int> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), kMsgWeightTooSmall), errors.end());
  EXPECT_EQ(StateRec.props.weight, 1);
  TypeInField("3");
  EXPECT_EQ(StateRec.props.weight, 3);
  Exit();
  EXPECT_EQ(Depth(), rootDepth);
}

TEST_F(LineTypeCommandTest, TypingAFileNameLoadsItIntoTheFirstFreeSlot) {
  WriteType("Fence");
  mstate_result(kMenuLineType);
  TypeInField("Fence");
  EXPECT_EQ(Current(), 5);
  ASSERT_NE(LineTypeSlot(&space, 5), nullptr);
  // A name that makes no type leaves the answer without a choice: the
  // command neither takes a type nor reads a stale number as a key.
  StateRec.props.ltype = 2;
  TypeInField("Nowhere");
  EXPECT_EQ(Current(), 2);
  EXPECT_GT(Depth(), 0) << "still in the command";
  TypeInField("bad?name");
  EXPECT_EQ(Current(), 2);
  EXPECT_GT(Depth(), 0);
  Exit();
  EXPECT_EQ(Depth(), rootDepth);
}

TEST_F(LineTypeCommandTest, KeyEighteenOpensTheManagerAndTakesNoType) {
  EnsureApplication();
  WriteType("Fence");
  StateRec.props.ltype = 2;
  int runs = 0;
  SetLineTypeManagerRunner([&runs](TFLineMgr& m) {
    ++runs;
    EXPECT_EQ(preview_mode_get(), kPreviewOff) << "the preview is hidden meanwhile";
    const auto found = m.LBExternal->findItems("Fence", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    found[0]->setSelected(true);
    m.BtnLoad->click();
    m.BtnOk->click();
  });
  mstate_result(kMenuLineType);
  const ChooserPage page = LineTypeChooserPage({"Solid"}, 0, 10, false);
  EXPECT_EQ(page.labels[18], 1209);
  FnKey(18);
  SetLineTypeManagerRunner(nullptr);
  EXPECT_EQ(runs, 1);
  // The type is loaded into the drawing; the current type stays.
  int32_t n = 0;
  EXPECT_TRUE(FindLineType(&space, "Fence", n));
  EXPECT_EQ(Current(), 2);
  EXPECT_GT(Depth(), rootDepth) << "still in the command";
  EXPECT_EQ(preview_mode_get(), kPreviewLineType);
  Exit();
  EXPECT_EQ(Depth(), rootDepth);
}

TEST_F(LineTypeCommandTest, ChooserPagesShowTheirNames) {
  std::vector<std::string> names;
  for (int i = 1; i <= 30; ++i) names.push_back("N" + std::to_string(i));
  const ChooserPage p0 = LineTypeChooserPage(names, 0, 10, false);
  EXPECT_EQ(p0.captions[1], "N1");
  EXPECT_EQ(p0.captions[10], "N10");
  EXPECT_TRUE(p0.captions[11].empty());
  EXPECT_EQ(p0.labels[12], 52);
  EXPECT_TRUE(p0.morePages);
  const ChooserPage p1 = LineTypeChooserPage(names, 1, 10, false);
  EXPECT_EQ(p1.captions[1], "N11");
  EXPECT_EQ(p1.captions[15], "N25");
  EXPECT_EQ(p1.labels[16], 53);
  EXPECT_EQ(p1.labels[17], 52);
  const ChooserPage p2 = LineTypeChooserPage(names, 2, 10, false);
  EXPECT_EQ(p2.captions[1], "N26");
  EXPECT_EQ(p2.captions[5], "N30");
  EXPECT_TRUE(p2.captions[6].empty());
  EXPECT_EQ(p2.labels[17], 0);
  EXPECT_FALSE(p2.morePages);
  // Without scroll keys a later page holds 17 names and no paging labels.
  const ChooserPage n1 = LineTypeChooserPage(names, 1, 12, true);
  EXPECT_EQ(n1.captions[1], "N13");
  EXPECT_EQ(n1.captions[17], "N29");
  EXPECT_EQ(n1.labels[16], 0);
  // A caller's key count outside the keys is bounded, never an overrun.
  const ChooserPage wild = LineTypeChooserPage(names, 0, 1000, false);
  EXPECT_EQ(wild.captions[19], "N19");
}

TEST_F(LineTypeCommandTest, PagingTheChooserAndAKeyOfALaterPage) {
  for (int i = 0; i < 12; ++i) WriteType("T" + std::string(1, char('a' + i)));
  mstate_result(kMenuLineType);
  FnKey(12);  // next page: names 11 on
  EXPECT_EQ(Current(), 1) << "a page change takes no type";
  FnKey(2);  // the 12th name of the list: four built-ins, then "Ta".."Th"
  EXPECT_EQ(Current(), 5);
  EXPECT_EQ(LineTypeSlot(&space, 5)->name, "Th");
  Exit();
  EXPECT_EQ(Depth(), rootDepth);
}

TEST_F(LineTypeCommandTest, OvershootOptions) {
  SetSavevarSessionOvershoot(false);
  mstate_result(kMenuLineType);
  FnKey(19);
  FnKey(6);  // nothing in mode 0
  EXPECT_FALSE(SavevarOvershootsShown());
  FnKey(2);
  EXPECT_TRUE(SavevarSessionOvershoot());
  FnKey(3);
  EXPECT_EQ(LastError(), 5042);
  FnKey(4);
  TypeInField("12");
  EXPECT_DOUBLE_EQ(StateRec.props.overshoot, 12.0 * 384);  // feet
  FnKey(20);
  Exit();
  EXPECT_EQ(Depth(), rootDepth);
}

TEST_F(LineTypeCommandTest, WindowStyleChooserPagesAndTakesAStyle) {
  StateRec.props.winltype = 1;
  mstate_result(kMenuLineType);
  FnKey(14);
  Key(kKeyPageDown);
  Key(kKeyPageUp);
  Key(kKeyPageDown);
  FnKey(2);  // 16..27 shown: the 17th style
  EXPECT_EQ(StateRec.props.winltype, 17);
  FnKey(14);
  Exit();  // no style taken
  EXPECT_EQ(StateRec.props.winltype, 17);
  Exit();
  EXPECT_EQ(Depth(), rootDepth);
}

TEST_F(LineTypeCommandTest, LayerColourKeyColoursTheCurrentLayer) {
  mstate_result(kMenuLineType);
  FnKey(17);
  TypeInField("4");
  LyrRecord l;
  lyr_fetchcurr(l);
  EXPECT_EQ(Copy(l.color), 4);
  EXPECT_EQ(Copy(StateRec.props.color), 4);
  Exit();
}

TEST_F(LineTypeCommandTest, StepLineTypeTakesBuiltInsAndLoadedSlots) {
  struct Case {
    int32_t from;
    bool forward;
    int32_t expected;
  };
  Put(9, "Nine");
  const Case cases[] = {{4, true, 9}, {9, true, 1}, {1, false, 9}, {9, false, 4}, {2, true, 3}, {500, true, 2}};
  for (const Case& c : cases) {
    StateRec.props.ltype = c.from;
    StepLineType(c.forward);
    EXPECT_EQ(Current(), c.expected) << c.from << (c.forward ? " forward" : " back");
  }
  Put(179, "Last");
  StateRec.props.ltype = 179;
  StepLineType(true);
  EXPECT_EQ(Current(), 1);
  EXPECT_NE(sink.line(platform::Panel::Error).find("Solid"), std::string::npos) << "the status readout";
}

TEST_F(LineTypeCommandTest, StepLineWeightStopsAtOneAndHonoursTheSwitch) {
  StateRec.props.weight = 1;
  StepLineWeight(false);
  EXPECT_EQ(StateRec.props.weight, 1);
  const std::string line = sink.line(platform::Panel::Error);
  EXPECT_EQ(line.substr(line.size() - 2), "1.") << line;
  StepLineWeight(true);
  EXPECT_EQ(StateRec.props.weight, 2);
  Write_Ini_Bool("General", "Disable Line Weight Hot Key", true);
  StepLineWeight(true);
  EXPECT_EQ(StateRec.props.weight, 2);
}

TEST_F(LineTypeCommandTest, PreviewSizeIsClampedAndKept) {
  for (const auto& [in, out] : {std::pair{100, 128}, {600, 512}, {300, 300}}) {
    int32_t size = in;
    preview_size_set(size);
    EXPECT_EQ(size, out);
    EXPECT_EQ(Read_Ini_Integer("Hatch/Linetype Preview", "Size", 0), out);
  }
  EXPECT_EQ(preview_mode_set(kPreviewLineType), kPreviewOff);
  EXPECT_EQ(preview_mode_set(5), kPreviewLineType);
  EXPECT_EQ(preview_mode_get(), kPreviewOff);
}

}  // namespace
}  // namespace krvn::test
