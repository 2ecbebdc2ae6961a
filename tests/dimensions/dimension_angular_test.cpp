// The angular dimension command (menu 302) through the command driver: two
// picked lines, the arc's point choosing one of the two sectors, the angle
// text edited and placed; the pieces are plain arcs, arrows, extension
// lines and texts, taken back and given again by Undo and Redo; parallel
// lines and other entities are refused; the arrow style and angle type the
// command changes come back when it ends.
#include <cmath>
#include <sstream>

#include "database/undo_buffer.h"
#include "display/display_list.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "dimension_fixture.h"
#include "text/dimensions/dim_angular.h"
#include "text/dimensions/dim_pieces.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class DimAngularTest : public DimensionTest {
 protected:
  // The cases add entities behind the display's back: the display list is
  // marked incomplete, so that picks measure the drawing itself.
  static void Unlisted() {
    if (KVDispList* list = ActiveDispList()) list->incomplete = 1;
  }
  void SetUp() override {
    DimensionTest::SetUp();
    if (HasFatalFailure()) return;
    UseUndo();
    // Zoomed out so that every case lies in the view and is listed.
    view_window_set(-1200, -1200, 2800, 1800);
    view_setup();
    SetSavevarAngleType(0);
    SetSavevarDimAngPlusTol(0);
    SetSavevarDimAngMinusTol(0);
    MessageTexts({{514, "first"}, {515, "second"}, {747, "arc"}, {748, "text"}, {749, "gap"}, {757, "place"}});
  }
  void Line(point a, point b) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    EntLine l = e.line;
    l.p1 = a;
    l.p2 = b;
    e.line = l;
    AddEntity(e, layer.addr);
    Unlisted();
  }
  // Two lines crossing at the origin along the axes.
  void Cross() {
    Line(point{-500, 0, 0}, point{1000, 0, 0});
    Line(point{0, -500, 0}, point{0, 1000, 0});
  }
  static std::string Drawing() {
    std::ostringstream out;
    for (const EntRecord& e : Stored()) {
      out << static_cast<int>(e.kind) << " " << e.color;
      if (e.kind == kEntText) out << " " << e.text.text.str();
      if (e.kind == kEntArc) {
        const EntCircle c = e.circle;
        out << " " << c.radius << " " << c.startang << " " << c.endang;
      }
      out << "\n";
    }
    return out.str();
  }
  static std::vector<EntRecord> Added() {
    std::vector<EntRecord> all = Stored();
    return std::vector<EntRecord>(all.begin() + 2, all.end());
  }
  // The arcs' total sweep.
  static double Sweep(const std::vector<EntRecord>& v) {
    double s = 0;
    for (const EntRecord& e : v) {
      if (e.kind != kEntArc) continue;
      const EntCircle c = e.circle;
      double d = c.endang - c.startang;
      while (d <= 0) d += 2 * kPi;
      s += d;
    }
    return s;
  }
};

// Text size 10, arrows of half-width 5 and length 15.

TEST_F(DimAngularTest, TheArcPointChoosesTheSector) {
  struct Case {
    point at;
    double span;  // degrees
    double mid;   // direction of the arc's middle
  } const cases[] = {
      {{300, 300, 0}, 90, 45},
      {{-300, -300, 0}, 270, 225},
      {{-200, 200, 0}, 270, 225},  // beside the picks' sector, outside it
  };
  Cross();
  mstate_result(kMenuDimAngular);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    const size_t n0 = Stored().size();
    undo->AddStop();
    const std::string before = Drawing();
    Click(600, 0);
    EXPECT_EQ(Prompts().back(), 515);
    Click(0, 600);
    EXPECT_EQ(Prompts().back(), 747);
    Click(c.at.x, c.at.y);
    EXPECT_EQ(Prompts().back(), 748);
    Type("");
    Exit();  // the text centred in the arc's gap
    std::vector<EntRecord> all = Stored();
    const std::vector<EntRecord> added(all.begin() + static_cast<long>(n0), all.end());
    ASSERT_EQ(Count(added, kEntText), 1);
    const std::string span = std::to_string(static_cast<int>(c.span));
    EXPECT_EQ(Texts(added)[0].substr(0, span.size()), span);
    const double r = std::hypot(c.at.x, c.at.y);
    // The sweep less the gap of the text, the arrows inside.
    EXPECT_LE(Sweep(added), c.span * kPi / 180 + 1e-9);
    EXPECT_GT(Sweep(added), c.span * kPi / 180 * 0.5);
    for (const EntRecord& e : added) {
      if (e.kind != kEntArc) continue;
      EXPECT_NEAR(EntCircle{e.circle}.radius, r, 1e-9);
    }
    for (const EntRecord& e : added) {
      if (e.kind != kEntText) continue;
      const EntText x = e.text;
      const double dir = std::atan2(x.p1.y, x.p1.x) * 180 / kPi;
      EXPECT_NEAR(std::fmod(dir + 360, 360), c.mid, 10) << "the text sits at the arc's middle";
    }
    EXPECT_EQ(Count(added, kEntLine), 4) << "two open arrows of two strokes";
    EXPECT_EQ(Prompts().back(), 514) << "the next first line";
    undo->AddStop();
    const std::string after = Drawing();
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before) << "no extension line: one step";
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
}

TEST_F(DimAngularTest, ParallelLinesAndOtherEntitiesAreRefused) {
  Line(point{0, 0, 0}, point{1000, 0, 0});
  Line(point{0, 100, 0}, point{1000, 100, 0});
  EntRecord c;
  EntInitDefault(c, kEntCircle, 0);
  EntCircle x = c.circle;
  x.centre = point{0, 500, 0};
  x.radius = 50;
  c.circle = x;
  AddEntity(c, layer.addr);
  Unlisted();
  mstate_result(kMenuDimAngular);
  Click(50, 500);  // the circle
  EXPECT_EQ(Errors().back(), 513);
  EXPECT_EQ(Prompts().back(), 514);
  Click(500, 0);
  Click(500, 100);
  EXPECT_EQ(Errors().back(), 516);
  EXPECT_EQ(Prompts().back(), 514) << "a new first pick";
  EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(DimAngularTest, ExtensionLinesReachLinesEndingInsideTheRadiusAndFilledArrowsTrimTheArc) {
  Line(point{0, 0, 0}, point{100, 0, 0});   // ends inside the radius
  Line(point{0, 0, 0}, point{0, 1000, 0});  // reaches beyond it
  SetSavevarFilledarrow(true);
  SetSavevarAngleType(2);
  mstate_result(kMenuDimAngular);
  Click(60, 0);
  Click(0, 600);
  EXPECT_EQ(SavevarAngleType(), 2) << "kept until the arc is placed";
  Click(0, 0);  // at the crossing: no arc, asked again
  EXPECT_EQ(Prompts().back(), 747);
  Click(300, 300);
  EXPECT_EQ(SavevarAngleType(), 0) << "bearings are shown as degrees";
  Type("");
  Click(500, 500);  // text away from the arc: no gap
  std::vector<EntRecord> all = Stored();
  const std::vector<EntRecord> added(all.begin() + 2, all.end());
  EXPECT_EQ(Count(added, kEntPolygon), 2) << "filled arrows";
  // One extension line: from 100 + dimexo1 to the radius + dimexe.
  const double r = std::hypot(300, 300);
  int ext = 0;
  for (const EntRecord& e : added) {
    if (e.kind != kEntLine) continue;
    const EntLine l = e.line;
    ext += std::fabs(l.p1.x - 102) < 1e-9 && std::fabs(l.p2.x - (r + 5)) < 1e-9;
  }
  EXPECT_EQ(ext, 1);
  EXPECT_EQ(Count(added, kEntLine), 1);
  ASSERT_EQ(Count(added, kEntArc), 1);
  EXPECT_LT(Sweep(added), kPi / 2 - 2 * 14 / r) << "the arc stops at the arrows' bases";
  Exit();
  EXPECT_EQ(SavevarAngleType(), 2) << "the angle type comes back";
  EXPECT_EQ(SavevarDimtic(), kDimTick) << "and the arrow style";
}

// The pieces' own rules at a right angle: arrows fit when the chord beats
// four arrow lengths (60 here); only filled arrows trim the arc ends; the
// arrows are drawn for arrow style 0 only.
TEST_F(DimAngularTest, ArrowPiecesFollowTheSettings) {
  const point c{0, 0, 0};
  struct Fit {
    double radius;
    bool fits;
  };
  for (const Fit f : {Fit{100, true}, Fit{43, true}, Fit{42, false}, Fit{0, false}})
    EXPECT_EQ(DimArrowsFit(c, f.radius, 0, kPi / 2), f.fits) << f.radius;

  double angle = 0;
  SetSavevarFilledarrow(false);
  DimArcEndTrim(c, angle, 100, kPi / 2);
  EXPECT_EQ(angle, 0) << "open arrows run to the tips";
  SetSavevarFilledarrow(true);
  DimArcEndTrim(c, angle, 100, kPi / 2);
  EXPECT_NEAR(angle, std::atan2(-15, 100), 1e-12) << "one arrow length back";

  const size_t before = Stored().size();
  SetSavevarDimtic(kDimTick);
  DimArrow(point{100, 0, 0}, c, DimPieceProps(), 100, kPi / 2);
  EXPECT_EQ(Stored().size(), before) << "ticks draw no arrow";
  SetSavevarDimtic(0);
  DimArrow(point{100, 0, 0}, c, DimPieceProps(), 100, kPi / 2);
  ASSERT_EQ(Stored().size(), before + 1);
  EXPECT_EQ(Copy(Stored().back().kind), kEntPolygon);
  EXPECT_EQ(Copy(Stored().back().color), SavevarDimticclr());
  // An extension line only for an end inside the radius.
  DimExtLine(c, point{100, 0, 0}, DimPieceProps(), 50);
  EXPECT_EQ(Stored().size(), before + 1);
  DimExtLine(c, point{100, 0, 0}, DimPieceProps(), 300);
  EXPECT_EQ(Stored().size(), before + 2);
}

}  // namespace
}  // namespace krvn::test
