// The span writer against the painter: every line and polyline it writes
// must leave the whole image exactly as the painter's thin pen leaves it
// for the same device points; what it declines must be left untouched.
#include "display/span_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/draw_device.h"

namespace krvn {
namespace {

using platform::DevPoint;

constexpr int32_t kW = 40;
constexpr int32_t kH = 30;
constexpr uint32_t kInk = 0x0000ff;
constexpr uint32_t kPaper = 0xffffff;

// The painter's picture of an open run from its first point on, as the
// device draws a run.
QImage Painted(const std::vector<DevPoint>& run) {
  QImage image = platform::MakeDeviceImage(kW, kH, kPaper);
  {
    platform::PainterDevice dev(&image);
    dev.SetPen(kInk, 1, platform::PenCap::Round, {});
    dev.MoveTo(run[0]);
    dev.PolylineTo(run.data() + 1, static_cast<int32_t>(run.size()) - 1);
  }
  return image;
}

// The writer's picture, or the painter's where the writer declines; and
// whether the writer took it.
QImage Written(const std::vector<DevPoint>& run, bool& took) {
  QImage image = platform::MakeDeviceImage(kW, kH, kPaper);
  const QImage blank = image.copy();
  SpanWriter w;
  EXPECT_TRUE(w.Begin(image, kInk));
  took = run.size() == 2 ? w.Line(run[0], run[1]) : w.Polyline(run.data(), static_cast<int32_t>(run.size()));
  if (!took) {
    EXPECT_EQ(image, blank) << "declined, yet written";
    return Painted(run);
  }
  return image;
}

std::string Show(const std::vector<DevPoint>& run) {
  std::string s;
  for (const DevPoint& p : run) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

void ExpectSame(const std::vector<DevPoint>& run, bool mustTake) {
  bool took = false;
  const QImage written = Written(run, took);
  EXPECT_EQ(took, mustTake) << Show(run);
  EXPECT_EQ(written, Painted(run)) << Show(run);
}

TEST(SpanLinesTest, LinesOfEverySlopeAndLengthSetThePaintersPixels) {
  const struct {
    DevPoint a, b;
    bool taken;
  } kCases[] = {
      {{5, 5}, {5, 5}, true},      // one point
      {{5, 5}, {6, 5}, true},      // two pixels
      {{5, 5}, {5, 6}, true},
      {{3, 4}, {33, 4}, true},     // horizontal both ways
      {{33, 4}, {3, 4}, true},
      {{7, 2}, {7, 27}, true},     // vertical both ways
      {{7, 27}, {7, 2}, true},
      {{2, 2}, {22, 22}, true},    // diagonals
      {{22, 2}, {2, 22}, true},
      {{2, 22}, {22, 2}, true},
      {{0, 0}, {10, 4}, true},     // shallow, end rounding at half steps
      {{10, 4}, {0, 0}, true},
      {{0, 0}, {10, 9}, true},     // nearly diagonal
      {{0, 0}, {9, 10}, true},
      {{1, 1}, {4, 25}, true},     // steep
      {{4, 25}, {1, 1}, true},
      {{3, 20}, {38, 17}, true},   // long and nearly flat
      {{0, 0}, {kW - 1, kH - 1}, true},          // corner to corner
      {{0, kH - 1}, {kW - 1, 0}, true},
      {{kW - 1, 3}, {kW - 1, 20}, true},         // on the edges
      {{2, kH - 1}, {30, kH - 1}, true},
      {{-2, 5}, {10, 8}, false},                 // an end further out: the painter's
      {{10, 8}, {kW + 1, 12}, false},
      {{5, -3}, {6, kH + 3}, false},
      {{-1, 5}, {10, 8}, true},                  // one pixel beyond the edge
      {{10, 8}, {kW, 12}, true},
      {{kW, -1}, {-1, kH}, true},
  };
  for (const auto& c : kCases) ExpectSame({c.a, c.b}, c.taken);
}

TEST(SpanLinesTest, PolylineJointsSetThePaintersPixels) {
  const std::vector<std::vector<DevPoint>> kTaken = {
      {{2, 2}, {12, 2}, {12, 12}},                 // right angle
      {{2, 2}, {12, 2}, {3, 2}},                   // turning back on itself
      {{2, 2}, {12, 5}, {22, 8}},                  // straight on, split
      {{2, 2}, {12, 5}, {14, 20}, {30, 21}},       // flat, steep, flat
      {{5, 5}, {6, 7}, {8, 8}, {9, 10}, {11, 11}}, // short steps around 45 degrees
      {{20, 20}, {10, 10}, {10, 25}, {3, 2}},
      {{0, 0}, {kW - 1, 0}, {kW - 1, kH - 1}, {0, kH - 2}},
  };
  for (const auto& run : kTaken) ExpectSame(run, true);
  // Runs leaving the image are the painter's.
  ExpectSame({{2, 2}, {12, 2}, {kW + 2, 12}}, false);
}

// A closed run has no caps: the painter joins its last segment to its
// first, whose first pixel the last segment leaves out.
TEST(SpanLinesTest, ClosedPolylinesSetThePaintersPixels) {
  const std::vector<std::vector<DevPoint>> kClosed = {
      {{2, 2}, {12, 2}, {12, 12}, {2, 2}},                  // a right triangle
      {{12, 12}, {12, 2}, {2, 2}, {12, 12}},                // the same the other way round
      {{5, 5}, {25, 5}, {25, 20}, {5, 20}, {5, 5}},         // a rectangle
      {{5, 5}, {5, 20}, {25, 20}, {25, 5}, {5, 5}},
      {{20, 3}, {30, 13}, {20, 23}, {10, 13}, {20, 3}},     // a diamond of diagonals
      {{3, 3}, {20, 8}, {3, 3}},                            // out and back
      {{3, 3}, {4, 3}, {3, 3}},                             // one pixel out and back
      {{3, 3}, {4, 4}, {3, 4}, {3, 3}},                     // the smallest ring
      {{10, 10}, {30, 12}, {12, 28}, {11, 11}, {10, 10}},   // a shallow closing step
      {{0, 0}, {kW - 1, 0}, {kW - 1, kH - 1}, {0, kH - 1}, {0, 0}},  // the image's edge
  };
  for (const auto& run : kClosed) ExpectSame(run, true);
  // Circles as the list replays them: chords, device points that repeat
  // the one before dropped, closed on their first point.
  for (int32_t r = 1; r <= 14; ++r) {
    for (const int32_t chords : {8, 24, 80}) {
      std::vector<DevPoint> run;
      for (int32_t k = 0; k <= chords; ++k) {
        const double a = 2 * 3.141592653589793 * k / chords;
        const DevPoint p = k == chords ? run.front()
                                       : DevPoint{static_cast<int32_t>(std::lround(20 + r * std::cos(a))),
                                                  static_cast<int32_t>(std::lround(15 + r * std::sin(a)))};
        if (run.empty() || run.back().x != p.x || run.back().y != p.y) run.push_back(p);
      }
      if (run.size() >= 3) ExpectSame(run, true);
    }
  }
}

TEST(SpanLinesTest, RandomClosedRunsSetThePaintersPixels) {
  std::mt19937 rng(20261216);
  std::uniform_int_distribution<int32_t> x(0, kW - 1), y(0, kH - 1), step(-5, 5), len(3, 9);
  for (int i = 0; i < 3000; ++i) {
    std::vector<DevPoint> run{{x(rng), y(rng)}};
    const int32_t n = len(rng);
    while (static_cast<int32_t>(run.size()) < n - 1) {
      const DevPoint& p = run.back();
      const DevPoint q = i % 3 == 0 ? DevPoint{x(rng), y(rng)}
                                    : DevPoint{std::clamp(p.x + step(rng), 0, kW - 1), std::clamp(p.y + step(rng), 0, kH - 1)};
      run.push_back(q);
    }
    run.push_back(run.front());
    bool took = false;
    const QImage written = Written(run, took);
    ASSERT_TRUE(took) << Show(run);
    ASSERT_EQ(written, Painted(run)) << Show(run);
  }
}

TEST(SpanLinesTest, RandomRunsSetThePaintersPixels) {
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<int32_t> x(-2, kW + 1), y(-2, kH + 1), step(-4, 4), len(2, 7);
  int32_t taken = 0;
  for (int i = 0; i < 3000; ++i) {
    std::vector<DevPoint> run{{x(rng), y(rng)}};
    const int32_t n = i % 2 == 0 ? 2 : len(rng);
    while (static_cast<int32_t>(run.size()) < n) {
      const DevPoint& p = run.back();
      // Long lines and short steps, so that joints meet at every angle.
      run.push_back(i % 3 == 0 ? DevPoint{x(rng), y(rng)} : DevPoint{p.x + step(rng), p.y + step(rng)});
    }
    bool took = false;
    const QImage written = Written(run, took);
    taken += took;
    ASSERT_EQ(written, Painted(run)) << Show(run);
  }
  EXPECT_GT(taken, 1000);
}

// Chords cut at the view's edge end one pixel past the image: the writer
// takes them and must drop exactly the pixels the painter drops, open or
// closed, at every edge and corner.
TEST(SpanLinesTest, RunsReachingOnePixelPastTheEdgeSetThePaintersPixels) {
  std::mt19937 rng(20261217);
  std::uniform_int_distribution<int32_t> x(-1, kW), y(-1, kH), edge(0, 3), step(-6, 6), len(2, 8);
  auto onEdge = [&] {
    switch (edge(rng)) {
      case 0: return DevPoint{-1, y(rng)};
      case 1: return DevPoint{kW, y(rng)};
      case 2: return DevPoint{x(rng), -1};
      default: return DevPoint{x(rng), kH};
    }
  };
  for (int i = 0; i < 20000; ++i) {
    std::vector<DevPoint> run{onEdge()};
    const int32_t n = i % 4 == 0 ? 2 : len(rng);
    while (static_cast<int32_t>(run.size()) < n) {
      const DevPoint& p = run.back();
      DevPoint q = i % 3 == 0 ? onEdge() : DevPoint{p.x + step(rng), p.y + step(rng)};
      q.x = std::clamp(q.x, -1, kW);
      q.y = std::clamp(q.y, -1, kH);
      run.push_back(q);
    }
    if (i % 5 == 1 && run.size() >= 3) run.push_back(run.front());
    bool took = false;
    const QImage written = Written(run, took);
    ASSERT_TRUE(took) << Show(run);
    ASSERT_EQ(written, Painted(run)) << Show(run);
  }
}

// A line alone takes a shorter way than a polyline's segment (no joints to
// mind): it must set exactly the pixels of the open polyline of its two
// points, for every pair of ends the writer takes in a small image (one
// pixel past each edge included), and for long lines of every slope.
TEST(SpanLinesTest, LinesSetThePixelsOfTheirTwoPointPolyline) {
  // Two equal points are one pixel as a line, a closed ring as a polyline:
  // those the painter tests above judge.
  auto compare = [](int32_t w, int32_t h, DevPoint a, DevPoint b) {
    if (a.x == b.x && a.y == b.y) return true;
    QImage line = platform::MakeDeviceImage(w, h, kPaper);
    QImage run = line.copy();
    SpanWriter lw;
    SpanWriter rw;
    EXPECT_TRUE(lw.Begin(line, kInk) && rw.Begin(run, kInk));
    const DevPoint pts[2] = {a, b};
    const bool same = lw.Line(a, b) == rw.Polyline(pts, 2) && line == run;
    EXPECT_TRUE(same) << Show({a, b});
    return same;
  };
  constexpr int32_t kSmallW = 12;
  constexpr int32_t kSmallH = 9;
  int32_t failures = 0;
  for (int32_t ax = -1; ax <= kSmallW && failures < 10; ++ax)
    for (int32_t ay = -1; ay <= kSmallH; ++ay)
      for (int32_t bx = -1; bx <= kSmallW; ++bx)
        for (int32_t by = -1; by <= kSmallH; ++by) failures += !compare(kSmallW, kSmallH, {ax, ay}, {bx, by});
  std::mt19937 rng(20261229);
  std::uniform_int_distribution<int32_t> x(-1, 400), y(-1, 300);
  for (int i = 0; i < 3000 && failures < 10; ++i) failures += !compare(400, 300, {x(rng), y(rng)}, {x(rng), y(rng)});
  EXPECT_EQ(failures, 0);
}

TEST(SpanLinesTest, ImagesItCannotWriteAreRefused) {
  SpanWriter w;
  QImage argb(10, 10, QImage::Format_ARGB32);
  EXPECT_FALSE(w.Begin(argb, kInk));
  QImage image = platform::MakeDeviceImage(10, 10, kPaper);
  const QImage shared = image;  // writing would change this copy too
  EXPECT_FALSE(w.Begin(image, kInk));
  EXPECT_EQ(shared.pixel(0, 0), image.pixel(0, 0));
}

}  // namespace
}  // namespace krvn
