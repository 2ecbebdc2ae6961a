// Arrow polylines: the head each style draws, where the body then ends, the
// head's colour, heads at the first vertex, damaged settings, the arc tip's
// shortening and the add-to-layer output.
#include "display/pline_arrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "display/entity_draw.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "database/symbol_table.h"
#include "database/stored_entity.h"
#include "geometry/matrix.h"
#include "display_list_fixture.h"

namespace krvn {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Drawn {
  point p1, p2;
  int32_t colour;
};

class PlineArrowsTest : public test::DisplayListTest {
 protected:
  static void Keep(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t, TKVAddrSpace*) {
    // A symbol's lines come in its own coordinates with its placement.
    point a{}, b{};
    pnt_xform(p1, a, m);
    pnt_xform(p2, b, m);
    static_cast<std::vector<Drawn>*>(c.owner_aux)->push_back({a, b, pen.colour});
  }
  static ArrowSettings Settings(int32_t style, double size = 96, double w = 1, double l = 2) {
    ArrowSettings s{};
    s.style = style;
    s.size = size;
    s.weight = -1;
    s.colour = -1;
    s.width = w;
    s.length = l;
    s.symScale = 1;
    return s;
  }
  // A polyline through the points, colour 1, carrying the arrow.
  EntRecord Arrow(const std::vector<point>& pts, const ArrowSettings& s, bool placed = true, double bulge = 0) {
    EntRecord e;
    ent_init(e, kEntPolyline);
    lgl_addr f = NilAddr(), l = NilAddr();
    for (size_t i = 0; i < pts.size(); ++i) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = pts[i];
      if (i + 2 == pts.size() && bulge != 0) {
        v.bulge = bulge;
        v.shape = kPvertArc;
      }
      EXPECT_TRUE(polyvert_add(v, f, l));
    }
    e.pline.vfirst = f;
    e.pline.vlast = l;
    e.color = 1;
    AddEntity(e, layer);
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, "*KV-ARROW");
    if (placed) arrow_settings_write(a, s);
    EXPECT_TRUE(atr_add2ent(a, e));
    return ReadEntity(e.addr);
  }
  // Lines reach the line callback in drawing units; arcs and circles go
  // as chords to the context's sink (one drawing unit one pixel), kept in
  // `chords`.
  std::vector<Drawn> Draw(const EntRecord& e) {
    std::vector<Drawn> out;
    chords.clear();
    PipeCtx c = Context();
    c.owner_aux = &out;
    c.line_out = &Chord;
    c.owner = &chords;
    c.clip_cube = 0;
    mat4 m;
    setident(m);
    draw_ent(c, e, 1, false, m, &Keep, &pipe_poly_cb);
    return out;
  }
  static uint8_t Chord(void* owner, point p1, point p2, int32_t, int32_t, int32_t colour) {
    static_cast<std::vector<Drawn>*>(owner)->push_back({p1, p2, colour});
    return 1;
  }
  std::vector<Drawn> chords;
  static bool Has(const std::vector<Drawn>& d, point a, point b) {
    auto near = [](point p, point q) { return std::fabs(p.x - q.x) < 1e-6 && std::fabs(p.y - q.y) < 1e-6; };
    return std::any_of(d.begin(), d.end(), [&](const Drawn& s) {
      return (near(s.p1, a) && near(s.p2, b)) || (near(s.p1, b) && near(s.p2, a));
    });
  }
};

TEST_F(PlineArrowsTest, OpenHeadOnAStraightTip) {
  const std::vector<Drawn> d = Draw(Arrow({{-1000, 0, 0}, {0, 0, 0}}, Settings(0)));
  ASSERT_EQ(d.size(), 3u);
  EXPECT_TRUE(Has(d, {0, 0, 0}, {-96, -48, 0}));
  EXPECT_TRUE(Has(d, {0, 0, 0}, {-96, 48, 0}));
  EXPECT_TRUE(Has(d, {-1000, 0, 0}, {0, 0, 0})) << "the body still ends at the tip";
}

TEST_F(PlineArrowsTest, WhereEachStyleEndsTheBody) {
  struct Case {
    int32_t style;
    double w;
    double bodyEnd;   // x of the body's end
    size_t lines;     // head lines and body
    bool curve;       // the head is a circle
  } cases[] = {
      {1, 1, -96, 4, false},           // closed: two sides and the base
      {3, 100.0 / 96, -50, 1, true},   // circle of diameter 100
      {4, 1, -96, 2, false},           // stroke
      {5, 1, 0, 1, false},             // a symbol head naming no symbol: no head
      {9, 1, 0, 1, false},             // unknown style: no head
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    const std::vector<Drawn> d = Draw(Arrow({{-1000, 0, 0}, {0, 0, 0}}, Settings(k.style, 96, k.w)));
    EXPECT_EQ(d.size(), k.lines);
    EXPECT_TRUE(Has(d, {-1000, 0, 0}, {k.bodyEnd, 0, 0}));
    const size_t curveChords =
        std::count_if(chords.begin(), chords.end(), [](const Drawn& x) { return x.p1.x != x.p2.x && x.p1.y != x.p2.y; });
    EXPECT_EQ(curveChords > 0, k.curve);
  }
  const std::vector<Drawn> closed = Draw(Arrow({{-1000, 0, 0}, {0, 0, 0}}, Settings(1)));
  EXPECT_TRUE(Has(closed, {-96, 48, 0}, {-96, -48, 0}));
}

TEST_F(PlineArrowsTest, ASymbolHeadSitsOnTheTipAndTheBodyEndsAtItsBack) {
  // A head of two strokes meeting at the symbol's origin, its back at x -2.
  lgl_addr a;
  ASSERT_TRUE(sym_appendCur(a));
  SymRec d;
  sym_mustget(d, a);
  SetSymName(d, "HEAD");
  d.extmin = point{-2, -1, 0};
  d.extmax = point{0, 1, 0};
  sym_update(d);
  lgl_addr first = NilAddr(), last = NilAddr(), at;
  int32_t count = 0;
  for (point from : {point{-2, -1, 0}, point{-2, 1, 0}}) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = from;
    e.line.p2 = point{0, 0, 0};
    e.color = 1;
    ASSERT_TRUE(WriteNewEntity(&space, e, StateRec.props, layer, at, count, nullptr, nullptr, false, last, first, true));
  }
  sym_mustget(d, a);
  d.entfirst = first;
  d.entlast = last;
  sym_update(d);

  ArrowSettings s = Settings(5);
  s.symScale = 10;
  // Pointing up the y axis: the head turns with the tip segment.
  EntRecord arrow = Arrow({{0, -1000, 0}, {0, 0, 0}}, s);
  AtrRecord atr;
  ASSERT_TRUE(ent_getarrow(arrow, atr));
  SetAtrString(atr, "HEAD");
  atr_update(atr);
  const std::vector<Drawn> drawn = Draw(ReadEntity(arrow.addr));
  EXPECT_TRUE(Has(drawn, {0, -1000, 0}, {0, -20, 0})) << "the body ends at the symbol's back";
  EXPECT_TRUE(Has(drawn, {10, -20, 0}, {0, 0, 0})) << "the strokes, turned and scaled";
  EXPECT_TRUE(Has(drawn, {-10, -20, 0}, {0, 0, 0}));
}

TEST_F(PlineArrowsTest, DamagedSettingsDrawTheBodyWithoutAHead) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double size : {0.0, -5.0, nan, inf}) {
    SCOPED_TRACE(size);
    const std::vector<Drawn> d = Draw(Arrow({{-1000, 0, 0}, {0, 0, 0}}, Settings(0, size)));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_TRUE(Has(d, {-1000, 0, 0}, {0, 0, 0}));
  }
  const std::vector<Drawn> unplaced = Draw(Arrow({{-1000, 0, 0}, {0, 0, 0}}, Settings(0), false));
  ASSERT_EQ(unplaced.size(), 1u);
}

TEST_F(PlineArrowsTest, HeadColourAndAHeadAtTheFirstVertex) {
  ArrowSettings s = Settings(0);
  s.atStart = 1;
  s.colour = 5;
  const std::vector<Drawn> d = Draw(Arrow({{0, 0, 0}, {1000, 0, 0}}, s));
  ASSERT_EQ(d.size(), 3u);
  for (const Drawn& x : d) {
    const bool headLine = x.p1.x < 100 && x.p2.x < 100 && (std::fabs(x.p1.y) > 1 || std::fabs(x.p2.y) > 1);
    EXPECT_EQ(x.colour, headLine ? 5 : 1);
  }
  EXPECT_TRUE(Has(d, {0, 0, 0}, {96, 48, 0})) << "pointing away from the second vertex";
  EXPECT_TRUE(Has(d, {0, 0, 0}, {96, -48, 0}));
}

TEST_F(PlineArrowsTest, ArcTipStopsAtTheClosedHeadsBase) {
  // The tip segment: a half circle about (100,50) from (60,50) over the
  // top to the tip (140,50); the head is blue.
  ArrowSettings s = Settings(1, 20);
  s.colour = 5;
  Draw(Arrow({{20, 50, 0}, {60, 50, 0}, {140, 50, 0}}, s, true, -1.0));
  // The head's base crosses the arc about 20 units back from the tip; no
  // chord of the arc comes nearer the tip than that.
  double nearest = 1e9;
  for (const Drawn& x : chords)
    if (x.colour != 5)
      for (point p : {x.p1, x.p2})
        if (std::fabs(std::hypot(p.x - 100, p.y - 50) - 40) < 1.5) nearest = std::min(nearest, std::hypot(p.x - 140, p.y - 50));
  EXPECT_GT(nearest, 15.0);
  EXPECT_LT(nearest, 25.0);
}

// A filled closed head drawn in a window: the triangle between its base at
// x = 130 and the tip at (150,50) is painted in the head's colour.
TEST_F(PlineArrowsTest, AFilledHeadIsPaintedInTheHeadColour) {
  SetSavevarFillsShown(true);
  Savevar.SetFlag(1948, true);
  ArrowSettings s = Settings(1, 20);
  s.colour = 5;
  s.filled = 1;
  const EntRecord e = Arrow({{20, 50, 0}, {150, 50, 0}}, s);
  ClearBackBuffer();
  PipeCtx c = Context();
  draw_ent(c, e, 1, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  const QImage& image = surface->BackBuffer();
  for (int x : {135, 138, 142})
    EXPECT_EQ(platform::DevicePixel(image, x, 50), test::kBlue) << x;
  EXPECT_EQ(platform::DevicePixel(image, 160, 50), test::kWhite) << "beyond the tip";
}

TEST_F(PlineArrowsTest, ArcCutBetweenKeepsTheOtherPiece) {
  EntRecord arc;
  EntInitDefault(arc, kEntArc, 0);
  EntCircle c = arc.circle;
  c.centre = point{0, 0, 0};
  c.radius = 10;
  c.startang = 0;
  c.endang = kPi / 2;
  arc.circle = c;
  const point tip{0, 10, 0}, q{10 * std::cos(1.2), 10 * std::sin(1.2), 0};
  arc_cut_between(tip, q, point{(tip.x + q.x) / 2, (tip.y + q.y) / 2, 0}, arc);
  EXPECT_NEAR(arc.circle.startang, 0.0, 1e-12);
  EXPECT_NEAR(arc.circle.endang, 1.2, 1e-12);
  // The same piece cut from the start end.
  arc.circle = c;
  const point s{10, 0, 0}, r{10 * std::cos(0.3), 10 * std::sin(0.3), 0};
  arc_cut_between(s, r, point{(s.x + r.x) / 2, (s.y + r.y) / 2, 0}, arc);
  EXPECT_NEAR(arc.circle.startang, 0.3, 1e-12);
  EXPECT_NEAR(arc.circle.endang, kPi / 2, 1e-12);
}

TEST_F(PlineArrowsTest, AddOutputStoresTheHeadAndBodyAsLines) {
  const EntRecord e = Arrow({{-1000, 0, 0}, {0, 0, 0}}, Settings(0));
  const LyrRecord target = NewLayer();
  std::vector<Drawn> none;
  PipeCtx c = Context();
  c.owner_aux = &none;
  c.last_layer = target.addr;
  mat4 m;
  setident(m);
  draw_ent(c, e, 1, false, m, &Keep, &pipe_poly_cb);
  EXPECT_TRUE(none.empty()) << "nothing drawn";
  EXPECT_EQ(Copy(ReadLayer(target.addr).entcount), 3);
}

}  // namespace
}  // namespace krvn
