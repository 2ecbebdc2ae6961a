#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "text/font_test_bytes.h"
#include "fonts/shx_image.h"
#include "fonts/shx_shapes.h"

namespace krvn {
namespace {

using test::Bytes;
using test::FontInfo;
using test::Shape;
using test::ShapesFile;

struct Trace {
  bool found = false;
  Point2D end{0, 0};
  std::vector<std::pair<Point2D, Point2D>> segments;
};

ShxImage Image(const test::ShapeList& shapes, bool unifont = false) {
  ShxImage img;
  test::ShapeList all = {{0, FontInfo(10, 3)}};
  all.insert(all.end(), shapes.begin(), shapes.end());
  const std::string bytes = unifont ? test::UnifontFile(all) : ShapesFile(all);
  EXPECT_EQ(ReadShxImage(bytes, img), ShxReadStatus::kOk);
  return img;
}

Trace Draw(const ShxImage& img, int32_t number, bool drawing = true) {
  Trace r;
  const ShxSegmentFn seg = [&](const Point2D& a, const Point2D& b) { r.segments.push_back({a, b}); };
  r.found = InterpretShape(img, number, r.end, 1, 1, drawing ? &seg : nullptr);
  return r;
}

Trace Draw(const std::string& codes) { return Draw(Image({{65, Shape(codes)}}), 65); }

TEST(ShxShapes, EndPointsOfCodes) {
  struct Case {
    const char* what;
    std::string codes;
    double x, y;
    size_t segments;
  } cases[] = {
      {"0x14 straight up", Bytes({0x14}), 0, 1, 1},
      {"0x1A down left", Bytes({0x1A}), -1, -1, 1},
      {"0x13 half right, up", Bytes({0x13}), 0.5, 1, 1},
      {"0x8C length 8 straight down", Bytes({0x8C}), 0, -8, 1},
      {"code 8 with -1", Bytes({8, 255, 0}), -1, 0, 1},
      {"pen up move draws nothing", Bytes({2, 8, 5, 7}), 5, 7, 0},
      {"code 9 run to (0,0)", Bytes({9, 1, 1, 2, 0, 0, 0, 0x10}), 4, 1, 3},
      {"3 2 halves, 4 2 restores", Bytes({3, 2, 0x40, 4, 2, 0x40}), 6, 0, 2},
      {"scale by 0 is ignored", Bytes({3, 0, 4, 0, 0x20}), 2, 0, 1},
      {"push and pop", Bytes({5, 0x30, 6, 0x14}), 0, 1, 2},
      {"code 14 skips a move", Bytes({14, 8, 9, 9, 0x10}), 1, 0, 1},
      {"code 14 skips an octant arc whole", Bytes({14, 10, 5, 0x10, 0x10}), 1, 0, 1},
      {"code 14 after 14 keeps skipping", Bytes({14, 14, 0x10, 0x10, 0x14}), 1, 1, 2},
      {"code 14 skips a run", Bytes({14, 9, 1, 1, 0, 0, 0x14}), 0, 1, 1},
      {"bulge 0 is a line", Bytes({12, 4, 0, 0}), 4, 0, 1},
  };
  for (const Case& c : cases) {
    const Trace r = Draw(c.codes);
    ASSERT_TRUE(r.found) << c.what;
    EXPECT_NEAR(Copy(r.end.x), c.x, 1e-12) << c.what;
    EXPECT_NEAR(Copy(r.end.y), c.y, 1e-12) << c.what;
    EXPECT_EQ(r.segments.size(), c.segments) << c.what;
  }
}

TEST(ShxShapes, OctantArcs) {
  // A full circle (count 0) of radius 4 starting at octant 0: 80 chords,
  // back where it started; the centre lies 4 to the left.
  Trace r = Draw(Bytes({10, 4, 0x00}));
  EXPECT_EQ(r.segments.size(), 80u);
  EXPECT_NEAR(Copy(r.end.x), 0, 1e-9);
  EXPECT_NEAR(Copy(r.end.y), 0, 1e-9);
  EXPECT_NEAR(Copy(r.segments[20].first.x), -4, 1e-9);  // a quarter round: the top
  EXPECT_NEAR(Copy(r.segments[20].first.y), 4, 1e-9);

  // Two octants counter-clockwise from octant 0: a quarter circle up and left.
  r = Draw(Bytes({10, 3, 0x02}));
  EXPECT_NEAR(Copy(r.end.x), -3, 1e-9);
  EXPECT_NEAR(Copy(r.end.y), 3, 1e-9);
  EXPECT_EQ(r.segments.size(), 20u);

  // Clockwise from octant 2 over two octants: from the top to the right.
  r = Draw(Bytes({10, 3, 0xA2}));
  EXPECT_NEAR(Copy(r.end.x), 3, 1e-9);
  EXPECT_NEAR(Copy(r.end.y), -3, 1e-9);
}

// A shape that scales by 255 until its scale is infinite and then draws
// arcs: no chord is made of values that are not numbers.
TEST(ShxShapes, ArcsAtAnInfiniteScaleDrawNothing) {
  std::string codes;
  for (int i = 0; i < 140; ++i) codes += Bytes({4, 255});
  codes += Bytes({10, 4, 0x00, 12, 4, 4, 100, 11, 0, 128, 1, 0, 0x02});
  const Trace r = Draw(codes);
  ASSERT_TRUE(r.found);
  for (const auto& [a, b] : r.segments)
    EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y));

  std::vector<int> none;
  ArcSegments({0, 0}, 1, 1, 0, std::nan(""), [&](const Point2D&, const Point2D&) { none.push_back(0); });
  ArcSegments({0, 0}, INFINITY, 1, 0, 1, [&](const Point2D&, const Point2D&) { none.push_back(0); });
  EXPECT_TRUE(none.empty());
  int chords = 0;
  ArcSegments({0, 0}, 1, 1, 0, 1e12, [&](const Point2D&, const Point2D&) { ++chords; });
  EXPECT_EQ(chords, 80 * 64);
}

TEST(ShxShapes, FractionalArcEndsAtItsOffset) {
  // Radius 256 + 0, start octant 0 offset 0, one octant and a half:
  // count 2 with an end offset of 128 (half an octant) into the second.
  const Trace r = Draw(Bytes({11, 0, 128, 1, 0, 0x02}));
  const double end = 1.5 * std::numbers::pi / 4;
  EXPECT_NEAR(Copy(r.end.x), -256 + 256 * std::cos(end), 1e-9);
  EXPECT_NEAR(Copy(r.end.y), 256 * std::sin(end), 1e-9);
}

TEST(ShxShapes, BulgeArcs) {
  // Bulge 127 over a chord of 2 is a half circle, counter-clockwise: it
  // passes below the chord.
  Trace r = Draw(Bytes({12, 2, 0, 127}));
  EXPECT_NEAR(Copy(r.end.x), 2, 1e-12);
  EXPECT_NEAR(Copy(r.end.y), 0, 1e-12);
  ASSERT_EQ(r.segments.size(), 40u);
  EXPECT_NEAR(Copy(r.segments[20].first.x), 1, 1e-2);
  EXPECT_NEAR(Copy(r.segments[20].first.y), -1, 1e-2);
  // A negative bulge passes above it.
  r = Draw(Bytes({12, 2, 0, static_cast<uint8_t>(-127)}));
  EXPECT_NEAR(Copy(r.segments[20].first.y), 1, 1e-2);
  // Code 13: arcs until (0, 0).
  r = Draw(Bytes({13, 2, 0, 127, 2, 0, 0, 0, 0}));
  EXPECT_NEAR(Copy(r.end.x), 4, 1e-12);
  EXPECT_EQ(r.segments.size(), 41u);
}

TEST(ShxShapes, SubShapes) {
  // Shape 66 draws shape 65 and goes on from where it ended.
  const ShxImage img = Image({{65, Shape(Bytes({0x20}))}, {66, Shape(Bytes({7, 65, 0x14}))}});
  const Trace r = Draw(img, 66);
  EXPECT_NEAR(Copy(r.end.x), 2, 1e-12);
  EXPECT_NEAR(Copy(r.end.y), 1, 1e-12);
  EXPECT_EQ(r.segments.size(), 2u);

  // Unifont sub-shape numbers take two bytes, high byte first.
  const ShxImage uni =
      Image({{0x1234, Shape(Bytes({0x30}))}, {66, Shape(Bytes({7, 0x12, 0x34, 0x14}))}}, true);
  const Trace u = Draw(uni, 66);
  EXPECT_NEAR(Copy(u.end.x), 3, 1e-12);
  EXPECT_NEAR(Copy(u.end.y), 1, 1e-12);

  // A missing shape draws nothing and does not move.
  EXPECT_FALSE(Draw(img, 90).found);
}

TEST(ShxShapes, AKeptGlyphIsTheInterpretedShapeUntilTheImageIsReadAgain) {
  ShxImage img = Image({{65, Shape(Bytes({0x20, 0x14}))},
                        {66, Shape(Bytes({7, 65, 10, 4, 0x00, 12, 4, 2, 60}))},
                        {67, Shape(Bytes({2, 8, 5, 7}))}});
  for (const uint8_t code : {65, 66, 67, 90}) {
    const Trace r = Draw(img, code);
    const ShxGlyphPath& g = ShxGlyph(img, code);
    EXPECT_EQ(g.found, r.found) << int(code);
    ASSERT_EQ(g.segments.size(), 2 * r.segments.size()) << int(code);
    // Bit for bit what the interpreter gives, so placed text keeps its pixels.
    for (size_t i = 0; i < r.segments.size(); ++i) {
      EXPECT_EQ(Copy(g.segments[2 * i].x), Copy(r.segments[i].first.x)) << int(code) << " " << i;
      EXPECT_EQ(Copy(g.segments[2 * i].y), Copy(r.segments[i].first.y)) << int(code) << " " << i;
      EXPECT_EQ(Copy(g.segments[2 * i + 1].x), Copy(r.segments[i].second.x)) << int(code) << " " << i;
      EXPECT_EQ(Copy(g.segments[2 * i + 1].y), Copy(r.segments[i].second.y)) << int(code) << " " << i;
    }
    EXPECT_EQ(Copy(g.end.x), Copy(r.end.x)) << int(code);
    EXPECT_EQ(Copy(g.end.y), Copy(r.end.y)) << int(code);
  }
  // Asked again, the kept path is the same object: nothing is interpreted twice.
  EXPECT_EQ(&ShxGlyph(img, 66), &ShxGlyph(img, 66));

  // The font read again (another shape under 65) keeps nothing of the old one.
  test::ShapeList again = {{0, FontInfo(10, 3)}, {65, Shape(Bytes({0x30}))}};
  ASSERT_EQ(ReadShxImage(ShapesFile(again), img), ShxReadStatus::kOk);
  const ShxGlyphPath& g = ShxGlyph(img, 65);
  ASSERT_EQ(g.segments.size(), 2u);
  EXPECT_EQ(Copy(g.end.x), 3);
  EXPECT_EQ(Copy(g.end.y), 0);
  EXPECT_FALSE(ShxGlyph(img, 66).found);
}

TEST(ShxShapes, MalformedShapesEndQuietly) {
  // Shapes that call themselves, or each other twice over, end within the
  // nesting and byte limits.
  const ShxImage loop = Image({{65, Shape(Bytes({0x10, 7, 65}))},
                               {66, Shape(Bytes({7, 67, 7, 67, 0x10}))},
                               {67, Shape(Bytes({7, 66, 7, 66, 0x10}))}});
  Trace r = Draw(loop, 65);
  EXPECT_EQ(r.segments.size(), static_cast<size_t>(kShxMaxNesting));
  r = Draw(loop, 66);
  EXPECT_GT(r.segments.size(), 0u);

  // Twelve pushes and two pops of an empty stack.
  std::string codes(12, '\x05');
  codes += Bytes({0x10, 6, 6, 6, 6});
  EXPECT_TRUE(Draw(codes).found);
  // A shape whose last code wants arguments the file does not have.
  ShxImage img = Image({{65, Shape(Bytes({0x10}))}});
  img.file.resize(img.file.size() - 5);  // cuts "EOF" and the shape's end
  img.file.push_back(9);
  img.file.push_back(3);
  r = Draw(img, 65);
  EXPECT_TRUE(r.found);
}

TEST(ShxShapes, MeasuringAdvance) {
  const ShxImage img = Image({{65, Shape(Bytes({0x30, 0x13, 8, 1, 0}))}, {66, Shape(Bytes({0x13}))},
                              {67, Shape(Bytes({0x13, 0x13, 0x13}))}});
  EXPECT_EQ(MeasureShxAdvance(img, 65, 1), 4);  // 3 + 0.5 + 1 = 4.5, to even
  EXPECT_EQ(MeasureShxAdvance(img, 66, 1), 0);  // 0.5 to even
  EXPECT_EQ(MeasureShxAdvance(img, 67, 1), 2);  // 1.5 to even
  EXPECT_EQ(MeasureShxAdvance(img, 67, 2), 3);
  EXPECT_EQ(MeasureShxAdvance(img, 90, 1), 0);  // no shape
}

}  // namespace
}  // namespace krvn
