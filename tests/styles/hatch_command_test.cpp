// The hatch command and the pattern pick through the headless driver: the
// command entered, entities picked and keys pressed as the user does, then
// the drawing (with every attribute) compared, undone and redone.

#include <QtGui/QImage>

#include <cmath>
#include <sstream>

#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "display/hatch_draw.h"
#include "platform/draw_device.h"
#include "edit2d/select_fixture.h"
#include "styles/hatch/hatch_command.h"
#include "styles/line_type_commands/style_preview.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "display/hatch_patterns.h"
#include "core/drawing_state.h"

namespace krvn::test {
namespace {

class HatchCommandTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    setMessageTexts("KrvnWin.Msg", {{kMsgPatternExtension, ".khp"}});
    WritePattern("Lines", "0,0,0,0,0,0,1");
    SetSvHatchPattern("Lines");
    SetSavevarHatchScale(2.0);
    SetSavevarHatchAngle(0.0);
    SetSavevarHatchOrigin(point{0, 0, 0});
    SetSavevarHatchMode(11);
    SetSavevarSelMode(1);
  }
  void WritePattern(const std::string& name, const std::string& family) {
    writeFile("Support Files/Hatch Patterns/" + name + ".khp",
              "[Header]\r\nScale=2\r\nAngle=0\r\nSegments=1\r\n[Segments]\r\n001=" + family + "\r\n");
  }
  lgl_addr Square(double x0, double y0, double x1, double y1) {
    EntRecord e;
    EntInitDefault(e, kEntPolygon, 0);
    e.poly.nverts = 4;
    e.poly.verts[0] = point{x0, y0, 0};
    e.poly.verts[1] = point{x1, y0, 0};
    e.poly.verts[2] = point{x1, y1, 0};
    e.poly.verts[3] = point{x0, y1, 0};
    e.poly.closed = 1;
    AddEntity(e, layer.addr);
    return e.addr;
  }
  // The entities with their attributes' names and values.
  std::string Whole() {
    std::ostringstream out;
    out << Drawing();
    for (const EntRecord& e : Entities()) {
      AtrRecord a;
      int n = 0;
      for (lgl_addr at = e.atrfirst; !isnil(at) && n < 20 && ReadAttribRecord(a, &space, at); ++n, at = a.next)
        out << AtrName(a) << "=" << AtrString(a) << ";";
      out << "|\n";
    }
    return out.str();
  }
  // Whether the back buffer shows ink within 3 pixels of a point: ten
  // pixels a unit, the window's corner at (-5, -5). The origin marker is
  // drawn with the drawing, on the back buffer.
  bool MarkerInked(point p) {
    const QImage& img = surface->BackBuffer();
    const int cx = static_cast<int>(std::lround((p.x + 5) * 10)), cy = static_cast<int>(std::lround((p.y + 5) * 10));
    const uint32_t paper = platform::DevicePixel(img, 1, 1);
    int n = 0;
    for (int y = cy - 3; y <= cy + 3; ++y)
      for (int x = cx - 3; x <= cx + 3; ++x) n += platform::DevicePixel(img, x, y) != paper;
    return n > 0;
  }
  HatchRec Def(lgl_addr a) {
    EntRecord e;
    HatchRec h;
    HatchRecDefaults(h);
    if (ent_get(e, a, false)) GetEntHatchDef(e, h);
    return h;
  }
};

TEST_F(HatchCommandTest, AnAssociativeHatchIsAttachedByOneClickAndUndone) {
  const lgl_addr square = Square(0, 0, 20, 20);
  undo->AddStop();
  const std::string before = Whole();

  mstate_result(kMenuHatch);
  Click(0, 10);
  const HatchRec h = Def(square);
  EXPECT_EQ(HatchRecName(h), "Lines");
  EXPECT_DOUBLE_EQ(Copy(h.scale), 2.0);
  EXPECT_EQ(Copy(h.fillRule), 1);
  EXPECT_EQ(Copy(h.defKind), kHatchAssociative);
  EXPECT_TRUE(HatchPatternExists(&space, "Lines"));
  EXPECT_EQ(Entities().size(), 1u);  // no lines: the hatch is drawn from its definition
  Exit();
  ExpectScratchSetsEmpty();

  undo->AddStop();
  const std::string after = Whole();
  ASSERT_NE(after, before);
  undo->UndoStep();
  EXPECT_EQ(Whole(), before);
  undo->RedoStep();
  EXPECT_EQ(Whole(), after);
}

TEST_F(HatchCommandTest, APlainHatchMakesMarkedLinesOnTheCurrentLayer) {
  Square(0, 0, 20, 20);
  SetSavevarHatchMode(1);
  undo->AddStop();
  const std::string before = Whole();
  mstate_result(kMenuHatch);
  Click(0, 10);
  Exit();
  const std::vector<EntRecord> all = Entities();
  ASSERT_EQ(all.size(), 11u);  // the square and lines 2 apart
  for (size_t i = 1; i < all.size(); ++i) {
    EXPECT_EQ(Copy(all[i].kind), kEntLine);
    EXPECT_EQ(Copy(all[i].pen), 1);
  }
  EXPECT_EQ(HatchRecName(Def(all[1].addr)), "Lines");
  undo->AddStop();
  const std::string after = Whole();
  undo->UndoStep();
  EXPECT_EQ(Whole(), before);
  undo->RedoStep();
  EXPECT_EQ(Whole(), after);
}

TEST_F(HatchCommandTest, KeysChangeTheSettings) {
  SetSavevarHatchMode(2);
  mstate_result(kMenuHatch);
  FnKey(9);
  EXPECT_EQ(SavevarHatchMode(), 12);  // associative keeps the rule
  FnKey(9);
  EXPECT_EQ(SavevarHatchMode(), 2);
  FnKey(9);
  FnKey(10);  // settings
  FnKey(3);
  EXPECT_EQ(SavevarHatchMode(), 13);
  FnKey(6);
  EXPECT_FALSE(SvHatchBndVisible());
  FnKey(8);
  EXPECT_EQ(SavevarHatchFollow(), kHatchFollowOrigin);
  Exit();
  FnKey(12);  // scale: 0 is taken as 1
  TypeInField("0");
  EXPECT_DOUBLE_EQ(SavevarHatchScale(), 1.0);
  Exit();
}

TEST_F(HatchCommandTest, TheRemoveFlagTakesHatchesOffAndIgnoresUnhatchedEntities) {
  const lgl_addr hatched = Square(0, 0, 10, 10);
  const lgl_addr plain = Square(15, 0, 25, 10);
  mstate_result(kMenuHatch);
  Click(0, 5);
  ASSERT_EQ(HatchRecName(Def(hatched)), "Lines");
  FnKey(17);
  Click(15, 5);
  EntRecord e;
  ASSERT_TRUE(ent_get(e, plain, false));
  EXPECT_EQ(Copy(e.hatched), 0);
  Click(0, 5);
  ASSERT_TRUE(ent_get(e, hatched, false));
  EXPECT_EQ(Copy(e.hatched), 0);
  HatchRec h;
  EXPECT_FALSE(GetEntHatchDef(e, h));
  Exit();
}

TEST_F(HatchCommandTest, ThePickPagesThroughThePatternNames) {
  for (int i = 1; i <= 16; ++i) WritePattern((i < 10 ? "P0" : "P") + std::to_string(i), "0,0,0,0,0,0,1");
  mstate_result(kMenuHatch);
  FnKey(11);
  FnKey(17);  // the second page: "Lines" is first, so P15 and P16 are on it
  FnKey(1);
  EXPECT_EQ(SvHatchPattern(), "P15");
  EXPECT_TRUE(HatchPatternExists(&space, "P15"));
  FnKey(11);
  TypeInField("Nowhere");
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgPatternNotLoaded);
  FnKey(20);
  EXPECT_EQ(SvHatchPattern(), "P15");
  Exit();
}

TEST_F(HatchCommandTest, ThePickShowsPreviewsAndSetsTheDisplayScaleWithScaleToViewOff) {
  ASSERT_TRUE(LoadHatchPattern(&space, "", "Lines"));
  Write_Ini_Bool("HatchPatterns", "Scale to View", true);
  SetSavevarScaleCount(6);
  mstate_result(kMenuHatch);
  FnKey(11);
  EXPECT_EQ(preview_mode_get(), kPreviewHatch);
  FnKey(19);  // nothing while scale to view is on
  EXPECT_FALSE(MsgSuppressed());
  FnKey(18);  // scale to view off
  EXPECT_FALSE(Read_Ini_Bool("HatchPatterns", "Scale to View", true));
  FnKey(19);  // the display scales
  EXPECT_TRUE(MsgSuppressed());
  FnKey(3);
  THatchHeader h;
  ASSERT_TRUE(FindHatchHeader(&space, "Lines", h));
  EXPECT_EQ(h.displayIndex, 3);
  FnKey(5);  // stays: another scale
  FnKey(7);  // past the scales: nothing
  ASSERT_TRUE(FindHatchHeader(&space, "Lines", h));
  EXPECT_EQ(h.displayIndex, 5);
  FnKey(20);  // back to the names
  EXPECT_FALSE(MsgSuppressed());
  EXPECT_EQ(preview_mode_get(), kPreviewHatch);
  FnKey(20);  // the pick ends
  EXPECT_EQ(preview_mode_get(), kPreviewOff);
  Exit();
}

TEST_F(HatchCommandTest, ThePreviewSizeKeyKeepsTheSizeInRange) {
  mstate_result(kMenuHatch);
  FnKey(15);
  TypeInField("1000");
  EXPECT_EQ(Read_Ini_Integer("Hatch/Linetype Preview", "Size", 0), kPreviewSizeMax);
  Exit();
}

TEST_F(HatchCommandTest, BoundariesDrawnForAPlainHatchAreHatchedThenDroppedInOneUndoStep) {
  SetSavevarHatchMode(1);
  undo->AddStop();
  const std::string before = Whole();
  const int32_t layers = numlayer();
  mstate_result(kMenuHatch);
  FnKey(8);  // draw a boundary, the command's own layer as working layer
  Click(0, 0);
  Click(20, 0);
  Click(20, 20);
  Click(0, 20);
  Exit();  // the polyline is finished: the next boundary is asked for
  Exit();  // no more: the plain hatch is run
  Exit();
  ExpectScratchSetsEmpty();
  const std::vector<EntRecord> all = Entities();
  ASSERT_EQ(all.size(), 10u) << "the lines 2 apart; the drawn boundary went";
  for (const EntRecord& e : all) EXPECT_EQ(Copy(e.kind), kEntLine);
  EXPECT_EQ(numlayer(), layers) << "the working layer was never one of the drawing's";

  undo->AddStop();
  const std::string after = Whole();
  // The drawn boundary was a step of its own: the first Undo takes the
  // hatch back and shows the boundary again, the second the boundary.
  undo->UndoStep();
  const std::vector<EntRecord> drawn = Entities();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(Copy(drawn[0].kind), kEntPolyline);
  undo->UndoStep();
  EXPECT_EQ(Whole(), before);
  undo->RedoStep();
  undo->RedoStep();
  EXPECT_EQ(Whole(), after);
}

// The origin marker is drawn while the command prompts, moves with the
// origin and goes with the command.
TEST_F(HatchCommandTest, TheOriginMarkerFollowsTheOriginAndLeavesWithTheCommand) {
  const point first{10, 10, 0}, second{30, 15, 0};
  SetSavevarHatchOrigin(first);
  ASSERT_FALSE(MarkerInked(first));
  mstate_result(kMenuHatch);
  EXPECT_TRUE(hatch_origin_marker_shown());
  EXPECT_TRUE(MarkerInked(first));

  FnKey(14);  // the origin
  Click(second.x, second.y);
  EXPECT_EQ(SavevarHatchOrigin().x, second.x);
  EXPECT_FALSE(MarkerInked(first));
  EXPECT_TRUE(MarkerInked(second));

  Exit();
  EXPECT_FALSE(hatch_origin_marker_shown());
  EXPECT_FALSE(MarkerInked(second));
}

}  // namespace
}  // namespace krvn::test
