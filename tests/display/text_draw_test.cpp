#include "display/text_draw.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/extents.h"
#include "display/entity_draw.h"
#include "display/glyph.h"
#include "display_list_fixture.h"
#include "database/stored_texts.h"
#include "text/font_test_bytes.h"
#include "fonts/font_cache.h"

namespace krvn {
namespace {

using platform::DevicePixel;
using test::Bytes;
using test::FontInfo;
using test::kRed;
using test::kWhite;
using test::Shape;
using test::ShapesFile;

constexpr double kTol = 1e-9;
constexpr double kPi = std::numbers::pi;

struct Seg {
  point a;
  point b;
};

// Shapes of the hand-made font "tiny" (height 10 units).
constexpr uint8_t kStroke = 'A';     // 0x14: one unit up
constexpr uint8_t kL = 'L';          // a 10 x 6 L, advance 8
constexpr uint8_t kSelfCall = 200;   // calls itself
constexpr uint8_t kChainFirst = 150;  // 150 calls 151 ... calls 179, which draws up
constexpr uint8_t kChainLast = 179;
constexpr uint8_t kStackAbuse = 201;  // twelve pushes, thirteen pops
constexpr uint8_t kHugeScale = 202;   // scales itself beyond any double
constexpr uint8_t kRunaway = 250;     // the last definition, cut before its end

std::string TinyFont(const test::ShapeList& extra) {
  test::ShapeList shapes{{0, FontInfo(10, 2, "tiny")},
                         {32, Shape(Bytes({2, 0x50}))},
                         {kStroke, Shape(Bytes({0x14}))},
                         {kL, Shape(Bytes({2, 0xA4, 1, 0xAC, 0x60, 2, 0x20}))}};
  for (const auto& s : extra) shapes.push_back(s);
  for (int n = kChainFirst; n < kChainLast; ++n) shapes.push_back({n, Shape(Bytes({7, n + 1, 0x10}))});
  shapes.push_back({kChainLast, Shape(Bytes({0x14}))});
  shapes.push_back({kSelfCall, Shape(Bytes({0x10, 7, kSelfCall}))});
  std::string abuse(12, '\x05');
  abuse += '\x10';
  abuse += std::string(13, '\x06');
  abuse += '\x14';
  shapes.push_back({kStackAbuse, Shape(abuse)});
  std::string huge;
  for (int i = 0; i < 200; ++i) huge += Bytes({4, 255});
  huge += Bytes({0x10, 10, 1, 0x00, 12, 4, 0, 100});
  shapes.push_back({kHugeScale, Shape(huge)});
  // No closing 0: the image's last bytes follow, then the end of the image.
  shapes.push_back({kRunaway, std::string(1, '\0') + Bytes({0x10})});
  return ShapesFile(shapes);
}

class TextDrawTest : public test::DisplayListTest {
 protected:
  void SetUp() override {
    DisplayListTest::SetUp();
    writeFile("Fonts/tiny.shx", TinyFont(Extra()));
    ASSERT_TRUE(ResetFontCache("tiny"));
    font = GetFontIndex("tiny", kFontKindVector);
  }
  void TearDown() override {
    set_ent_draw_routine(kEntText, nullptr);
    set_ent_draw_routine(kEntAtrText, nullptr);
    ClearFontCache();
    DisplayListTest::TearDown();
  }
  virtual test::ShapeList Extra() { return {}; }

  // The segments in the text's plane, as the line callback gets them.
  static void Keep(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen&, int32_t, TKVAddrSpace*) {
    pnt_xform(p1, p1, m);
    pnt_xform(p2, p2, m);
    static_cast<std::vector<Seg>*>(c.owner_aux)->push_back({p1, p2});
  }
  PipeCtx Keeping() {
    PipeCtx c = Context();
    c.owner_aux = &segs;
    return c;
  }
  GlyphOutput Out() const {
    mat4 m;
    setident(m);
    PipePen pen{};
    pen.colour = 1;
    pen.ltype = 1;
    return GlyphOutput{&Keep, pen, m, 1, nullptr};
  }
  // One character at the origin at height 10 (one unit per glyph unit);
  // gives the advanced point.
  point Glyph(uint8_t code, double height = 10, double aspect = 1, double angle = 0, double slant = 0) {
    PipeCtx c = Keeping();
    point p{0, 0, 0};
    DrawVectorChar(c, code, p, Out(), true, font, aspect, slant, 1, angle, height, 0);
    return p;
  }
  EntRecord Text(const std::string& s, point at, double size) {
    EntRecord e;
    ent_init(e, kEntText);
    e.text.p1 = at;
    e.text.p2 = at;
    e.text.size = size;
    e.text.aspect = 1;
    e.text.angle = 0;
    e.text.slant = 0;
    e.text.halign = 0;
    e.text.valign = 1;
    e.text.z1 = e.text.z2 = 0;
    e.text.font.set("tiny");
    e.text.fontkind = 0;
    e.text.text.set(s);
    e.color = 1;
    e.weight = 1;
    e.space = ActiveAddrSpaceId();
    return e;
  }

  int32_t font = 0;
  std::vector<Seg> segs;
};

// ---- the SHX codes ---------------------------------------------------------------

// One shape per case, numbered from 100.
struct CodeCase {
  const char* name;
  std::string codes;
  std::vector<Seg> expected;
  point end;
};

std::vector<CodeCase> CodeCases() {
  auto S = [](double x1, double y1, double x2, double y2) { return Seg{{x1, y1, 0}, {x2, y2, 0}}; };
  return {
      {"0x14 up", Bytes({0x14}), {S(0, 0, 0, 1)}, {0, 1, 0}},
      {"0x1A down-left", Bytes({0x1A}), {S(0, 0, -1, -1)}, {-1, -1, 0}},
      {"0x13 half right, up", Bytes({0x13}), {S(0, 0, 0.5, 1)}, {0.5, 1, 0}},
      {"0x2F", Bytes({0x2F}), {S(0, 0, 2, -1)}, {2, -1, 0}},
      {"0x15", Bytes({0x15}), {S(0, 0, -0.5, 1)}, {-0.5, 1, 0}},
      {"code 8 dx -1", Bytes({8, 255, 0}), {S(0, 0, -1, 0)}, {-1, 0, 0}},
      {"3 2 halves, 4 2 restores", Bytes({3, 2, 0x40, 4, 2, 0x40}), {S(0, 0, 2, 0), S(2, 0, 6, 0)}, {6, 0, 0}},
      {"scale by 0 is ignored", Bytes({3, 0, 4, 0, 0x10}), {S(0, 0, 1, 0)}, {1, 0, 0}},
      {"pen up then down", Bytes({2, 0x40, 1, 0x14}), {S(4, 0, 4, 1)}, {4, 1, 0}},
      {"push and pop", Bytes({5, 0x40, 6, 0x14}), {S(0, 0, 4, 0), S(0, 0, 0, 1)}, {0, 1, 0}},
      {"sub-shape", Bytes({7, kStroke, 0x10}), {S(0, 0, 0, 1), S(0, 1, 1, 1)}, {1, 1, 0}},
      {"14 skips the next command", Bytes({14, 8, 5, 5, 0x14}), {S(0, 0, 0, 1)}, {0, 1, 0}},
      {"code 9 pairs", Bytes({9, 1, 0, 0, 2, 0, 0, 0x10}), {S(0, 0, 1, 0), S(1, 0, 1, 2), S(1, 2, 2, 2)}, {2, 2, 0}},
      {"bulge 0 is a line", Bytes({12, 3, 4, 0}), {S(0, 0, 3, 4)}, {3, 4, 0}},
  };
}

class ShxCodeTest : public TextDrawTest {
 protected:
  test::ShapeList Extra() override {
    test::ShapeList l;
    const auto cases = CodeCases();
    for (size_t i = 0; i < cases.size(); ++i) l.push_back({static_cast<uint16_t>(100 + i), Shape(cases[i].codes)});
    l.push_back({140, Shape(Bytes({10, 2, 0x00}))});   // full circle of radius 2
    l.push_back({141, Shape(Bytes({12, 4, 0, 127}))});  // half circle below (0,0)-(4,0)
    l.push_back({142, Shape(Bytes({11, 0, 128, 0, 2, 0x02}))});  // a quarter and a half octant
    return l;
  }
};

TEST_F(ShxCodeTest, EachCodeDrawsAndMovesAsSpecified) {
  const auto cases = CodeCases();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    segs.clear();
    const point end = Glyph(static_cast<uint8_t>(100 + i));
    EXPECT_POINT_NEAR(end, cases[i].end, kTol);
    ASSERT_EQ(segs.size(), cases[i].expected.size());
    for (size_t k = 0; k < segs.size(); ++k) {
      EXPECT_POINT_NEAR(segs[k].a, cases[i].expected[k].a, kTol);
      EXPECT_POINT_NEAR(segs[k].b, cases[i].expected[k].b, kTol);
    }
  }
}

TEST_F(ShxCodeTest, ArcsAreChordsAboutTheirCentre) {
  // Octant arc, count 0: the full circle in 80 chords, back at the start.
  EXPECT_POINT_NEAR(Glyph(140), (point{0, 0, 0}), 1e-9);
  ASSERT_EQ(segs.size(), 80u);
  for (const Seg& s : segs) EXPECT_NEAR(std::hypot(s.b.x + 2, s.b.y), 2.0, 1e-9);

  // Bulge 127 over a chord of 4: the half circle turning counter-clockwise
  // passes below the chord.
  segs.clear();
  EXPECT_POINT_NEAR(Glyph(141), (point{4, 0, 0}), 1e-9);
  ASSERT_EQ(segs.size(), 40u);
  EXPECT_POINT_NEAR(segs[19].b, (point{2, -2, 0}), 1e-6);

  // Fractional arc of radius 2 from octant 0 over two octants, one less for
  // the end offset, which then adds half an octant: 0 to 67.5 degrees.
  segs.clear();
  const point end = Glyph(142);
  const point centre{-2, 0, 0};
  const double a = 3 * kPi / 8;
  EXPECT_POINT_NEAR(end, (point{centre.x + 2 * std::cos(a), centre.y + 2 * std::sin(a), 0}), 1e-9);
  ASSERT_FALSE(segs.empty());
  for (const Seg& s : segs) EXPECT_NEAR(std::hypot(s.b.x - centre.x, s.b.y - centre.y), 2.0, 1e-9);
  EXPECT_POINT_NEAR(segs.back().b, end, 1e-9);
}

TEST_F(TextDrawTest, TheGlyphFrameAppliesHeightAspectAngleAndSlant) {
  // Height 20 over 10 units: two drawing units per glyph unit; aspect 2
  // halves widths only.
  EXPECT_POINT_NEAR(Glyph(kL, 20, 2), (point{8, 0, 0}), kTol);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_POINT_NEAR(segs[0].a, (point{0, 20, 0}), kTol);
  EXPECT_POINT_NEAR(segs[1].b, (point{6, 0, 0}), kTol);

  // Turned a quarter: the baseline runs up, the strokes' up runs left.
  segs.clear();
  EXPECT_POINT_NEAR(Glyph(kL, 10, 1, kPi / 2), (point{0, 8, 0}), kTol);
  EXPECT_POINT_NEAR(segs[0].a, (point{-10, 0, 0}), kTol);

  // Slanted 45 degrees: the top of the vertical stroke leans right by its
  // height's sine.
  segs.clear();
  Glyph(kL, 10, 1, 0, kPi / 4);
  EXPECT_POINT_NEAR(segs[0].a, (point{10 * std::sin(kPi / 4), 10 * std::cos(kPi / 4), 0}), kTol);

  // A missing shape draws nothing and does not advance.
  segs.clear();
  EXPECT_POINT_NEAR(Glyph('Q'), (point{0, 0, 0}), kTol);
  EXPECT_TRUE(segs.empty());
}

TEST_F(TextDrawTest, DamagedShapesDrawWhatIsSoundAndEnd) {
  auto allFinite = [&] {
    for (const Seg& s : segs)
      if (!std::isfinite(s.a.x) || !std::isfinite(s.a.y) || !std::isfinite(s.b.x) || !std::isfinite(s.b.y))
        return false;
    return true;
  };
  // A shape calling itself stops at the nesting limit.
  const point self = Glyph(kSelfCall);
  EXPECT_LE(segs.size(), 16u);
  EXPECT_GE(segs.size(), 1u);
  EXPECT_DOUBLE_EQ(self.x, static_cast<double>(segs.size()));

  // Thirty nested sub-shapes: the deepest ones are not reached.
  segs.clear();
  Glyph(kChainFirst);
  EXPECT_LE(segs.size(), 16u);
  for (const Seg& s : segs) EXPECT_NEAR(s.b.y, 0.0, kTol) << "the innermost stroke is past the limit";

  // Twelve pushes into eleven places and one pop too many.
  segs.clear();
  const point popped = Glyph(kStackAbuse);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_POINT_NEAR(popped, (point{0, 1, 0}), kTol);

  // Scaled past every double: nothing that is not a number is drawn.
  segs.clear();
  const point huge = Glyph(kHugeScale);
  EXPECT_TRUE(allFinite());
  EXPECT_TRUE(std::isfinite(huge.x) && std::isfinite(huge.y));

  // A definition cut short ends with the image.
  segs.clear();
  Glyph(kRunaway);
  EXPECT_TRUE(allFinite());
  EXPECT_LE(segs.size(), 5u);
}

TEST_F(TextDrawTest, WeightPassesOnPlotsOnly) {
  GlyphFrame frame;
  BuildGlyphFrame(font, frame, 1, 0, 10, 0);
  PipeCtx c = Keeping();
  c.stroke_step = 0.5;
  point p{0, 0, 0};
  DrawCharPasses(c, kStroke, p, frame, Out(), font, 3);
  EXPECT_EQ(segs.size(), 1u);
  EXPECT_POINT_NEAR(p, (point{0, 1, 0}), kTol);

  segs.clear();
  c.printing = 1;
  p = point{0, 0, 0};
  DrawCharPasses(c, kStroke, p, frame, Out(), font, 3);
  ASSERT_EQ(segs.size(), 3u);
  const double d = 0.5 / std::sqrt(2.0);
  for (int i = 0; i < 3; ++i) EXPECT_POINT_NEAR(segs[i].a, (point{i * d, i * d, 0}), kTol);
  EXPECT_POINT_NEAR(p, (point{0, 1, 0}), kTol);

  // The clipboard draws once with a wider pen.
  segs.clear();
  c.printing = 0;
  c.to_clipboard = 1;
  p = point{0, 0, 0};
  DrawCharPasses(c, kStroke, p, frame, Out(), font, 3);
  EXPECT_EQ(segs.size(), 1u);
  EXPECT_EQ(c.clip_pen_width, 5);
}

// ---- text entities ---------------------------------------------------------------

TEST_F(TextDrawTest, ATextInksItsStrokesOnTheSurface) {
  // Two L's of height 20 at (20, 30): strokes x = 20 and x = 36 from y 30
  // to 50, bases from x 20 to 32 and 36 to 48.
  EntRecord e = Text("LL", point{20, 30, 0}, 20);
  PipeCtx c = Context();
  c.boxed_text = 0;
  c.min_text_px = 0;
  txt_draw(c, e, 1, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  const QImage& img = surface->BackBuffer();
  EXPECT_EQ(DevicePixel(img, 20, 40), kRed);
  EXPECT_EQ(DevicePixel(img, 26, 30), kRed);
  EXPECT_EQ(DevicePixel(img, 36, 45), kRed);
  EXPECT_EQ(DevicePixel(img, 44, 30), kRed);
  EXPECT_EQ(DevicePixel(img, 28, 40), kWhite);
  EXPECT_EQ(DevicePixel(img, 34, 30), kWhite);
  EXPECT_EQ(DevicePixel(img, 40, 55), kWhite);
  // The call leaves the context and the record as it found them.
  EXPECT_EQ(c.xform_depth, 0);
  EXPECT_EQ(c.flag_e, 0);
  EXPECT_DOUBLE_EQ(Copy(e.text.size), 20.0);
}

TEST_F(TextDrawTest, TextBelowTheMinimumHeightIsDrawnAsItsBox) {
  // Height 2 at a pixel of 1 with a minimum of 4 pixels.
  EntRecord e = Text("LL", point{20, 30, 0}, 2);
  PipeCtx c = Keeping();
  c.boxed_text = 0;
  c.min_text_px = 4;
  txt_draw(c, e, 1, view_matrix, &Keep, &pipe_null_point);
  ASSERT_EQ(segs.size(), 4u);
  // Box of 16 x 2 units (advance 8 per L at height 10, scaled by 0.2).
  std::array<point, 4> box;
  txt_extent(e, box);
  EXPECT_POINT_NEAR(box[2], (point{23.2, 32, 0}), kTol);
  EXPECT_POINT_NEAR(segs[0].a, box[0], kTol);
  EXPECT_POINT_NEAR(segs[0].b, box[1], kTol);
  EXPECT_POINT_NEAR(segs[1].b, box[2], kTol);
  EXPECT_POINT_NEAR(segs[2].b, box[3], kTol);

  // At a minimum of 1 pixel the characters are drawn.
  segs.clear();
  c.min_text_px = 1;
  txt_draw(c, e, 1, view_matrix, &Keep, &pipe_null_point);
  EXPECT_EQ(segs.size(), 4u);  // two strokes per L
  EXPECT_POINT_NEAR(segs[0].a, (point{20, 32, 0}), kTol);

  // Texts drawn as boxes (the text setting off) likewise.
  segs.clear();
  c.boxed_text = 1;
  e.text.size = 20;
  txt_draw(c, e, 1, view_matrix, &Keep, &pipe_null_point);
  ASSERT_EQ(segs.size(), 4u);
  EXPECT_POINT_NEAR(segs[1].b, (point{52, 50, 0}), kTol);
}

TEST_F(TextDrawTest, UnderlineAndOverlineRunParallelAQuarterHeightOutside) {
  EntRecord e = Text("L", point{100, 20, 0}, 20);
  e.text.angle = kPi / 2;
  e.text.underline = 1;
  e.text.overline = 1;
  PipeCtx c = Keeping();
  c.boxed_text = 0;
  c.min_text_px = 0;
  txt_draw(c, e, 1, view_matrix, &Keep, &pipe_null_point);
  // Two strokes, then the underline and the overline.
  ASSERT_EQ(segs.size(), 4u);
  const Seg under = segs[2], over = segs[3];
  // The baseline runs up x = 100; the box spans x 80..100.
  EXPECT_POINT_NEAR(under.a, (point{105, 20, 0}), kTol);
  EXPECT_POINT_NEAR(under.b, (point{105, 36, 0}), kTol);
  EXPECT_POINT_NEAR(over.a, (point{75, 36, 0}), kTol);
  EXPECT_POINT_NEAR(over.b, (point{75, 20, 0}), kTol);
}

TEST_F(TextDrawTest, JustificationPlacesTheBoxAboutTheInsertionPoint) {
  // "LL" at height 10 is 16 wide; the box's bottom-left corner by code.
  struct Case {
    uint8_t h, v;
    point bottomLeft;
  };
  const Case cases[] = {
      {0, 1, {50, 50, 0}}, {1, 1, {42, 50, 0}}, {2, 1, {34, 50, 0}}, {4, 0, {42, 45, 0}},
      {0, 2, {50, 45, 0}}, {2, 3, {34, 40, 0}}, {1, 3, {42, 40, 0}}, {0, 0, {50, 50, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.h) << "/" << int(k.v));
    EntRecord e = Text("LL", point{50, 50, 0}, 10);
    e.text.halign = k.h;
    e.text.valign = k.v;
    std::array<point, 4> box;
    txt_extent(e, box);
    EXPECT_POINT_NEAR(box[0], k.bottomLeft, kTol);
    // Around the box: bottom-right, top-right, top-left.
    EXPECT_POINT_NEAR(box[1], (point{k.bottomLeft.x + 16, k.bottomLeft.y, 0}), kTol);
    EXPECT_POINT_NEAR(box[2], (point{k.bottomLeft.x + 16, k.bottomLeft.y + 10, 0}), kTol);
    EXPECT_POINT_NEAR(box[3], (point{k.bottomLeft.x, k.bottomLeft.y + 10, 0}), kTol);
  }

  // A right-top text drawn: its last stroke ends at the insertion point's
  // left, its strokes hang below it.
  EntRecord e = Text("LL", point{50, 50, 0}, 10);
  e.text.halign = 2;
  e.text.valign = 3;
  PipeCtx c = Keeping();
  c.boxed_text = 0;
  c.min_text_px = 0;
  txt_draw(c, e, 1, view_matrix, &Keep, &pipe_null_point);
  ASSERT_EQ(segs.size(), 4u);
  EXPECT_POINT_NEAR(segs[0].a, (point{34, 50, 0}), kTol);
  EXPECT_POINT_NEAR(segs[3].b, (point{48, 40, 0}), kTol);
}

TEST_F(TextDrawTest, MirrorSignsAndFittedGeometry) {
  struct Case {
    uint8_t backwards, upside;
    double h, a, s;
  };
  const Case cases[] = {{0, 0, 2, 1, 0.1}, {1, 0, 2, -1, -0.1}, {0, 1, -2, -1, -0.1}, {1, 1, -2, 1, 0.1}};
  for (const Case& k : cases) {
    double h = -2, a = 1, s = -0.1;
    const bool changed = TextSetMirrorSigns(TextJustifyRec{k.backwards, k.upside, 0, 1}, h, a, s);
    EXPECT_EQ(h, k.h);
    EXPECT_EQ(a, k.a);
    EXPECT_EQ(s, k.s);
    EXPECT_EQ(changed, !(h == -2 && a == 1 && s == -0.1));
  }

  // Fit: measured width 10 between points 20 apart gives aspect 0.5.
  double aspect = 1, angle = 0, height = 5, width = 10;
  EXPECT_TRUE(TextFitToPoints(point{0, 0, 0}, (point{0, 20, 0}), TextJustifyRec{0, 0, 5, 1}, aspect, angle, height,
                              width));
  EXPECT_DOUBLE_EQ(aspect, 0.5);
  EXPECT_NEAR(angle, kPi / 2, kTol);
  EXPECT_DOUBLE_EQ(height, 5);
  EXPECT_DOUBLE_EQ(width, 20);
  // Aligned: the height grows with the distance.
  aspect = 1, angle = 0, height = 5, width = 10;
  EXPECT_TRUE(TextFitToPoints(point{0, 0, 0}, (point{20, 0, 0}), TextJustifyRec{0, 0, 3, 1}, aspect, angle, height,
                              width));
  EXPECT_DOUBLE_EQ(height, 10);
  EXPECT_DOUBLE_EQ(aspect, 1);
  // Coinciding points or a zero width change nothing.
  width = 0;
  EXPECT_FALSE(TextFitToPoints(point{0, 0, 0}, (point{20, 0, 0}), TextJustifyRec{0, 0, 5, 1}, aspect, angle, height,
                               width));
  width = 10;
  EXPECT_FALSE(TextFitToPoints(point{1, 1, 0}, (point{1, 1, 0}), TextJustifyRec{0, 0, 5, 1}, aspect, angle, height,
                               width));

  // Normalising a stored fit text keeps its signs: it stays mirrored.
  EntRecord e = Text("LL", point{0, 0, 0}, -10);
  e.text.halign = 5;
  e.text.p2 = point{32, 0, 0};
  e.text.aspect = -1;
  double w = 16;
  EXPECT_TRUE(TextNormalize(e, w));
  EXPECT_DOUBLE_EQ(Copy(e.text.aspect), -0.5);
  EXPECT_DOUBLE_EQ(Copy(e.text.size), -10);
  EntRecord line;
  ent_init(line, kEntLine);
  EXPECT_FALSE(TextNormalize(line, w));
}

TEST_F(TextDrawTest, BoxesOutsideTheWindow) {
  PipeCtx c = Context();
  c.box_min = point{0, 0, 0};
  c.box_max = point{200, 100, 0};
  const point inside[] = {{10, 10, 0}, {20, 20, 0}};
  const point across[] = {{-10, 10, 0}, {300, 20, 0}};
  const point right[] = {{201, 10, 0}, {220, 20, 0}};
  const point below[] = {{10, -20, 0}, {20, -1, 0}};
  EXPECT_FALSE(TextBoxOutside(inside, 2, c));
  EXPECT_FALSE(TextBoxOutside(across, 2, c));
  EXPECT_TRUE(TextBoxOutside(right, 2, c));
  EXPECT_TRUE(TextBoxOutside(below, 2, c));
}

TEST_F(TextDrawTest, KeepReadableTextUnderAMirrorReadsLeftToRight) {
  mat4 mirror;
  setscale(mirror, -1, 1, 1);
  PipeCtx c = Keeping();
  c.boxed_text = 0;
  c.min_text_px = 0;

  EntRecord plain = Text("L", point{50, 50, 0}, 10);
  txt_draw(c, plain, 1, mirror, &Keep, &pipe_null_point);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_LT(segs[1].b.x, segs[1].a.x) << "a mirrored text runs right to left";

  segs.clear();
  EntRecord readable = Text("L", point{50, 50, 0}, 10);
  readable.readable = 1;
  txt_draw(c, readable, 1, mirror, &Keep, &pipe_null_point);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_GT(segs[1].b.x, segs[1].a.x);
  // Anchored at the mirrored insertion point, now its right end.
  EXPECT_POINT_NEAR(segs[0].a, (point{-58, 60, 0}), kTol);
  EXPECT_EQ(c.xform_depth, 0);
}

TEST_F(TextDrawTest, TheTextCursorIsACaretAndACross) {
  TextCursorParams p{};
  p.insertion = point{100, 50, 0};
  p.height = 20;
  p.aspect = 1;
  InitTextJustify(p.justify);
  p.mode = 1;
  DrawTextCursor(1, font, 1, p);
  const QImage& img = surface->BackBuffer();
  // The cell is one blank wide (5 units, 10 at this height) and 20 high.
  EXPECT_EQ(DevicePixel(img, 100, 60), kRed);   // left side
  EXPECT_EQ(DevicePixel(img, 105, 50), kRed);   // bottom
  EXPECT_EQ(DevicePixel(img, 103, 50), kRed);   // the cross
  EXPECT_EQ(DevicePixel(img, 100, 52), kRed);
  EXPECT_EQ(DevicePixel(img, 110, 60), kWhite);  // no right side
  // The cursor never enters the display list.
  EXPECT_EQ(List().slot_list.Count(), 0);
}

TEST_F(TextDrawTest, RectanglesAndDimensionReferencePoints) {
  std::array<point, 4> r;
  rect_corners(r, point{0, 0, 0}, point{4, 3, 0}, point{1, 0, 0});
  EXPECT_POINT_NEAR(r[1], (point{4, 0, 0}), kTol);
  EXPECT_POINT_NEAR(r[3], (point{0, 3, 0}), kTol);
  rect_corners(r, point{0, 0, 0}, point{4, 3, 0}, point{0, 0, 0});
  EXPECT_POINT_NEAR(r[1], (point{0, 0, 0}), kTol);
  EXPECT_POINT_NEAR(r[2], (point{4, 3, 0}), kTol);

  EntRecord d;
  ent_init(d, kEntDimension);
  d.dim.p1 = point{0, 0, 0};
  d.dim.p2 = point{10, 0, 0};
  d.dim.p3 = point{5, 8, 0};
  d.dim.txtmode = 0;
  d.dim.dimexo1 = 1;
  d.dim.dimexo2 = 2;
  d.dim.dimexe = 3;
  d.dim.z1 = 4;
  std::array<point, 10> pts;
  txt_box_pts(d, pts, true, true);
  EXPECT_POINT_NEAR(pts[2], (point{0, 8, 4}), kTol);
  EXPECT_POINT_NEAR(pts[3], (point{10, 8, 4}), kTol);
  EXPECT_POINT_NEAR(pts[4], (point{5, 0, 4}), kTol);
  EXPECT_POINT_NEAR(pts[5], (point{5, 8, 4}), kTol);
  EXPECT_POINT_NEAR(pts[6], (point{0, 1, 4}), kTol);
  EXPECT_POINT_NEAR(pts[7], (point{10, 2, 4}), kTol);
  EXPECT_POINT_NEAR(pts[9], (point{10, 11, 4}), kTol);
}

TEST_F(TextDrawTest, AnAttributeTextDrawsTheTextItShows) {
  EntRecord e = Text("", point{20, 30, 0}, 10);
  e.kind = kEntAtrText;
  lgl_addr own{-1, 0};
  ASSERT_TRUE(WriteStoredStr(ActiveAddrSpace(), own, "LL"));
  e.atext.atown = own;
  e.atext.linkaddr = lgl_addr{-1, 0};
  e.atext.linked = 0;
  PipeCtx c = Keeping();
  c.boxed_text = 0;
  c.min_text_px = 0;
  txt15_draw(c, e, 1, view_matrix, &Keep, &pipe_null_point);
  ASSERT_EQ(segs.size(), 4u);
  EXPECT_POINT_NEAR(segs[3].b, (point{34, 30, 0}), kTol);

  // A text routine draws only its own kind.
  segs.clear();
  txt_draw(c, e, 1, view_matrix, &Keep, &pipe_null_point);
  EXPECT_TRUE(segs.empty());
}

TEST_F(TextDrawTest, TheDispatcherDrawsTextsAndTheListReplaysThem) {
  RegisterTextDrawRoutines();
  EXPECT_EQ(ent_draw_routine(kEntText), &txt_draw);
  EXPECT_EQ(ent_draw_routine(kEntAtrText), &txt15_draw);
  EntRecord e = Text("LL", point{20, 30, 0}, 20);
  AddEntity(e, layer);
  PipeCtx c = Context();
  c.boxed_text = 0;
  c.min_text_px = 0;
  draw_ent(c, e, 1, true, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  const QImage drawn = surface->BackBuffer().copy();
  EXPECT_EQ(DevicePixel(drawn, 20, 40), kRed);
  EXPECT_EQ(DevicePixel(drawn, 44, 30), kRed);
  ASSERT_NE(dl_entity_at(List(), e.addr), nullptr);

  ClearBackBuffer();
  int32_t breakCode = 0;
  ASSERT_TRUE(dl_replay(List(), breakCode));
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 20, 40), kRed);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 44, 30), kRed);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 28, 40), kWhite);
}

TEST_F(TextDrawTest, GlyphSegmentsListedDirectlyAreThoseOfTheLineCallback) {
  // Where the line callback would only place a glyph's segment and list
  // it, the glyph lists it itself: the record and pixels must not differ.
  RegisterTextDrawRoutines();
  struct Case {
    const char* name;
    double x, y, size, angle, slant, aspect;
  };
  const Case cases[] = {
      {"upright", 20, 30, 20, 0, 0, 1},
      {"turned", 60.3, 20.7, 17.5, 0.61, 0, 1},
      {"slanted and narrow", 30, 60, 13, 0, 0.25, 0.7},
      {"past the view's edge", 170, 80, 30, -0.3, 0, 1.2},
  };
  for (const Case& k : cases) {
    EntRecord e = Text("LAL", point{k.x, k.y, 0}, k.size);
    e.text.angle = k.angle;
    e.text.slant = k.slant;
    e.text.aspect = k.aspect;
    AddEntity(e, layer);
    std::vector<double> listed[2];
    QImage pixels[2];
    for (int general = 0; general < 2; ++general) {
      dl_clear(List());
      ClearBackBuffer();
      PipeCtx c = Context();
      c.boxed_text = 0;
      c.min_text_px = 0;
      if (general) c.line_out = &ForwardingSink;
      draw_ent(c, e, 1, true, view_matrix, &pipe_line_cb, &pipe_poly_cb);
      const DLEntity* d = dl_entity_at(List(), e.addr);
      ASSERT_NE(d, nullptr) << k.name;
      listed[general] = Listed(*d);
      pixels[general] = surface->BackBuffer().copy();
    }
    EXPECT_GT(listed[0].size(), 10u) << k.name;
    EXPECT_EQ(listed[0], listed[1]) << k.name;
    EXPECT_GT(Inked(pixels[0]), 0) << k.name;
    EXPECT_TRUE(pixels[0] == pixels[1]) << k.name;
  }
}

}  // namespace
}  // namespace krvn
