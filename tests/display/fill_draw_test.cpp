// Filled entities drawn through the entity dispatcher and checked by their
// pixels: solid and pattern fills, the fill-outline flag, the display
// switches, erasing, the replay from the display list, knock-out areas, and
// which entities may carry a fill at all.
#include "display/fill_draw.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "display_list_fixture.h"
#include "style_tables/fills/fill_attributes.h"

namespace krvn {
namespace {

// A new drawing's display switches: fills, images and knock-out areas shown.
void ShowFills() {
  SetSavevarFillsShown(true);
  SetSavevarImageFillsShown(true);
  Savevar.SetFlag(1948, true);
}

using platform::DevicePixel;
using test::kBlue;
using test::kRed;
using test::kWhite;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr uint32_t kGreen = 0x00ff00;

class FillDrawTest : public test::DisplayListTest {
 protected:
  void SetUp() override {
    DisplayListTest::SetUp();
    PaletteSetRGB(3, kGreen);
    ShowFills();
  }

  EntRecord Circle(double cx, double cy, double r, int32_t colour = 1) {
    EntRecord e;
    ent_init(e, kEntCircle);
    e.circle.centre = point{cx, cy, 0};
    e.circle.radius = r;
    e.circle.startang = 0;
    e.circle.endang = kTwoPi;
    e.color = colour;
    AddEntity(e, layer);
    e.color = colour;
    ent_update(e);
    return e;
  }
  EntRecord Polyline(const std::vector<point>& pts, int32_t colour = 1) {
    EntRecord e;
    ent_init(e, kEntPolyline);
    lgl_addr first{-1, 0}, last{-1, 0};
    for (const point& p : pts) {
      PvertRecord v;
      polyvert_initin(&space, v);
      v.pnt = p;
      EXPECT_TRUE(polyvert_addin(v, first, last, &space));
    }
    e.pline.vfirst = first;
    e.pline.vlast = last;
    e.pline.closed = 1;
    AddEntity(e, layer);
    e.color = colour;
    ent_update(e);
    return e;
  }
  // Gives the stored entity a "KV_FILL" of the colours and style.
  void Fill(EntRecord& e, int32_t colour, int32_t style = 0, int32_t pattern = 1, bool outline = false) {
    AtrRecord a;
    InitSolidFillAttribute(a, colour, style, pattern);
    a.marked = outline ? 1 : 0;
    ASSERT_TRUE(atr_link2ent(a, e));
    ASSERT_TRUE(ent_update(e));
  }
  void DrawEnt(const EntRecord& e, int32_t mode = 1) {
    PipeCtx c = Context();
    draw_ent(c, e, mode, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  }
  uint32_t Px(int x, int y) { return DevicePixel(surface->BackBuffer(), x, y); }
  int Count(uint32_t colour) {
    const QImage& image = surface->BackBuffer();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += DevicePixel(image, x, y) == colour;
    return n;
  }
};

TEST_F(FillDrawTest, ASolidFillPaintsTheAreaAndHidesTheOutlineUnlessItsFlagAsksForIt) {
  for (bool outline : {false, true}) {
    ClearBackBuffer();
    EntRecord e = Circle(100, 50, 30);
    Fill(e, 5, 0, 5, outline);
    DrawEnt(e);
    EXPECT_EQ(Px(100, 50), kBlue) << outline;
    EXPECT_EQ(Px(125, 50), kBlue) << outline;
    EXPECT_EQ(Px(100, 85), kWhite) << outline;
    EXPECT_EQ(Px(10, 10), kWhite) << outline;
    if (outline)
      EXPECT_GT(Count(kRed), 100) << "the red outline on the fill";
    else
      EXPECT_EQ(Count(kRed), 0) << "no outline";
  }
}

TEST_F(FillDrawTest, FillsSwitchedOffLeaveTheOutlineAroundAnEmptyArea) {
  SetSavevarFillsShown(false);
  EntRecord e = Circle(100, 50, 30);
  Fill(e, 5);
  DrawEnt(e);
  EXPECT_EQ(Count(kBlue), 0);
  EXPECT_GT(Count(kRed), 100);
  EXPECT_EQ(Px(100, 50), kWhite);
}

TEST_F(FillDrawTest, APatternFillDrawsItsLinesInThePatternColourOnTheFillColour) {
  EntRecord e = Polyline({{20, 20, 0}, {180, 20, 0}, {180, 80, 0}, {20, 80, 0}});
  Fill(e, 5, 1, 3);  // horizontal lines, green on blue
  DrawEnt(e);
  int green = 0, blue = 0, white = 0;
  for (int y = 25; y < 75; ++y) {
    const uint32_t p = Px(100, y);
    green += p == kGreen;
    blue += p == kBlue;
    white += p == kWhite;
  }
  EXPECT_GT(green, 3);
  EXPECT_GT(blue, 20);
  EXPECT_EQ(white, 0);
  EXPECT_EQ(Px(10, 10), kWhite);
  // Rows of one colour: the pattern's lines are horizontal.
  for (int x = 30; x < 170; x += 7) EXPECT_EQ(Px(x, 40), Px(100, 40)) << x;
}

TEST_F(FillDrawTest, AnOpenPolylineIsFilledAsIfClosed) {
  EntRecord e = Polyline({{20, 10, 0}, {180, 10, 0}, {180, 90, 0}, {20, 90, 0}});
  EntRecord open = e;
  open.pline.closed = 0;
  ASSERT_TRUE(ent_update(open));
  Fill(open, 5);
  DrawEnt(open);
  EXPECT_EQ(Px(100, 50), kBlue);
  EXPECT_EQ(Px(25, 50), kBlue);
}

TEST_F(FillDrawTest, ErasingAFilledEntityPaintsItsAreaInTheBackground) {
  surface->BackDevice().FillRect(0, 0, 199, 99, kRed);
  EntRecord e = Circle(100, 50, 30);
  Fill(e, 5);
  DrawEnt(e, 0);
  EXPECT_EQ(Px(100, 50), kWhite);
  EXPECT_EQ(Px(120, 50), kWhite);
  EXPECT_EQ(Px(10, 10), kRed);
}

TEST_F(FillDrawTest, AFilledCircleReplaysItsFillFromTheDisplayList) {
  EntRecord e = Circle(100, 50, 30);
  Fill(e, 5, 5, 1);  // a cross pattern, red on blue
  dwg_redraw(1, false, false);
  EXPECT_GT(Count(kBlue), 1000);
  const QImage drawn = surface->BackBuffer().copy();
  // The layer loses its chain behind the list's back: only the list can
  // bring the fill back.
  LyrRecord r = ReadLayer(layer);
  r.entfirst = NilAddr();
  r.entlast = NilAddr();
  lyr_put(r);
  ClearBackBuffer();
  dwg_redraw(1, false, false);
  EXPECT_EQ(surface->BackBuffer(), drawn);
}

TEST_F(FillDrawTest, AKnockOutCircleClearsWhatLiesBehindIt) {
  EntRecord line = Line(0, 50, 199, 50);
  DrawLine(line);
  ASSERT_EQ(Px(100, 50), kRed);
  EntRecord e = Circle(100, 50, 30, 5);
  ent_set_knockout(e, 1);
  ASSERT_TRUE(ent_update(e));
  DrawEnt(e);
  EXPECT_EQ(Px(100, 50), kWhite) << "the line is knocked out";
  EXPECT_EQ(Px(10, 50), kRed) << "outside the circle it stays";
  EXPECT_EQ(Count(kBlue), 0) << "byte 1 hides the outline";
  // Knock-out fills switched off: the circle is an outline only.
  SetSavevarFillsShown(true);
  Savevar.SetFlag(1948, false);
  DrawLine(line);
  DrawEnt(e);
  EXPECT_EQ(Px(100, 50), kRed);
  EXPECT_GT(Count(kBlue), 50);
}

TEST_F(FillDrawTest, OnlyClosedKindsAndPlanPolygonsMayCarryAFill) {
  EntRecord e;
  const struct {
    int32_t kind;
    bool fills;
  } kinds[] = {{kEntCircle, true}, {kEntArc, true},       {kEntEllipse, true}, {kEntPolyline, true},
               {kEntLine, false},  {kEntText, false},     {kEntBox, false},    {kEntSpline, false}};
  for (const auto& k : kinds) {
    ent_init(e, k.kind);
    EXPECT_EQ(dl_ent_kind_fill(e), k.fills) << k.kind;
  }
  for (int32_t kind : {kEntPolygon, kEntSlab}) {
    ent_init(e, kind);
    e.poly.nverts = 3;
    e.poly.verts[0] = point{0, 0, 5};
    e.poly.verts[1] = point{10, 0, 5};
    e.poly.verts[2] = point{0, 10, 5};
    EXPECT_TRUE(dl_ent_kind_fill(e)) << "plan " << kind;
    e.poly.verts[2] = point{0, 10, 6};
    EXPECT_FALSE(dl_ent_kind_fill(e)) << "tilted " << kind;
    e.poly.nverts = 2;
    EXPECT_FALSE(dl_ent_kind_fill(e)) << "too few vertices " << kind;
  }
}

TEST_F(FillDrawTest, AnImageAttributeStoredAsAShortStringIsRewrittenAsALongOne) {
  EntRecord e = Circle(100, 50, 30);
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, kImageAspectAtrName);
  SetAtrString(a, "C:\\pictures\\wall.png");
  ASSERT_TRUE(atr_link2ent(a, e));
  ASSERT_TRUE(ent_update(e));
  AtrRecord found;
  EXPECT_EQ(dl_fill_kind(e, found), 2);
  EXPECT_EQ(found.atrtype, kAtrLongString);
  AtrRecord stored;
  ASSERT_TRUE(atr_findin(&space, e.atrfirst, kImageAspectAtrName, stored));
  EXPECT_EQ(stored.atrtype, kAtrLongString);
  EXPECT_EQ(AtrString(stored), "C:\\pictures\\wall.png");
  // A line never has a fill, whatever it carries.
  EntRecord l = Line(0, 0, 10, 10);
  Fill(l, 5);
  EXPECT_FALSE(dl_fill_test2(l));
}

TEST_F(FillDrawTest, WhileARubberBandIsDraggedTheFillIsLeftOutAndTheOutlineDrawn) {
  EntRecord e = Circle(100, 50, 30);
  Fill(e, 5);
  drag_mode = 1;
  DrawEnt(e);
  drag_mode = 0;
  EXPECT_EQ(Count(kBlue), 0);
  EXPECT_GT(Count(kRed), 100);
}

}  // namespace
}  // namespace krvn
