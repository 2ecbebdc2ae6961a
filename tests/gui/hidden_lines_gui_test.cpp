// Hidden-line removal as the user reaches it in the real main window: View >
// Hidden Line Removal in an isometric view of two boxes, one behind the
// other, starts the run at once; the result-layer menu keeps the lines on a
// new layer shown alone, and the canvas has no ink where the far box is out
// of sight.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/views.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

struct Pt2 {
  double x, y;
};

double Cross(Pt2 o, Pt2 a, Pt2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The convex outline of the points, counter-clockwise.
std::vector<Pt2> Hull(std::vector<Pt2> p) {
  std::sort(p.begin(), p.end(), [](Pt2 a, Pt2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Pt2> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

// The distance from q to the segment a-b.
double SegmentDistance(Pt2 q, Pt2 a, Pt2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy));
}

// Inside the outline by more than margin.
bool WellInside(const std::vector<Pt2>& hull, Pt2 q, double margin) {
  for (size_t i = 0; i < hull.size(); ++i) {
    const Pt2 a = hull[i], b = hull[(i + 1) % hull.size()];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (Cross(a, b, q) / len < margin) return false;
  }
  return true;
}

class HiddenLinesGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Hidden.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static void Box(point at, double size) {
    EntRecord e;
    ent_init(e, kEntSlab);
    EntPolygon p = e.poly;
    const point v[4] = {{at.x, at.y, at.z}, {at.x + size, at.y, at.z}, {at.x + size, at.y + size, at.z},
                        {at.x, at.y + size, at.z}};
    p.nverts = 4;
    for (int k = 0; k < 4; ++k) {
      p.verts[k] = v[k];
      p.edgeflags[k] = 1;
    }
    p.isslab = 1;
    p.top = point{at.x, at.y, at.z + size};
    e.poly = p;
    e.kind = kEntSlab;
    ASSERT_TRUE(ent_add(e));
  }
  static std::vector<point> Corners(point at, double size) {
    std::vector<point> c;
    for (int i = 0; i < 8; ++i)
      c.push_back(point{at.x + (i & 1 ? size : 0), at.y + (i & 2 ? size : 0), at.z + (i & 4 ? size : 0)});
    return c;
  }
  static point Seen(point p, const mat4& m) {
    point out;
    pnt_xform(p, out, m);
    return out;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
};

TEST_F(HiddenLinesGuiTest, TheMenuItemRunsAtOnceAndTheKeptLayerShowsNoInkWhereTheFarBoxIsHidden) {
  menu("mViewIsometric");
  ASSERT_NE(SvViewMode(), kViewPlan);
  const mat4 view = CurMat;
  // The direction away from the viewer: what the view maps onto its own
  // depth axis, pointing where the depth falls.
  const point o = Seen({0, 0, 0}, view), ex = Seen({1, 0, 0}, view), ey = Seen({0, 1, 0}, view),
              ez = Seen({0, 0, 1}, view);
  const double r1[3] = {ex.x - o.x, ey.x - o.x, ez.x - o.x}, r2[3] = {ex.y - o.y, ey.y - o.y, ez.y - o.y};
  point away{r1[1] * r2[2] - r1[2] * r2[1], r1[2] * r2[0] - r1[0] * r2[2], r1[0] * r2[1] - r1[1] * r2[0]};
  const double n = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
  away = point{away.x / n, away.y / n, away.z / n};
  const point d = Seen(away, view);
  if (d.z - o.z > 0) away = point{-away.x, -away.y, -away.z};

  // The boxes inside the window: the near one in its middle, the far one
  // behind it and a little to the side.
  const point lo = drawingAt(QPoint(0, canvas()->height())), hi = drawingAt(QPoint(canvas()->width(), 0));
  const double size = 0.15 * std::min(hi.x - lo.x, hi.y - lo.y);
  mat4 inverse;
  mat_invert(view, inverse);
  auto world = [&](double x, double y) {
    point w;
    pnt_xform(point{x, y, o.z}, w, inverse);
    return w;
  };
  const point mid = world((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
  const point side = world((lo.x + hi.x) / 2 + 0.5 * size, (lo.y + hi.y) / 2 - 0.3 * size);
  const point nearAt{mid.x - size / 2, mid.y - size / 2, mid.z - size / 2};
  const point farAt{nearAt.x + (side.x - mid.x) + away.x * 3 * size, nearAt.y + (side.y - mid.y) + away.y * 3 * size,
                    nearAt.z + (side.z - mid.z) + away.z * 3 * size};
  Box(nearAt, size);
  Box(farAt, size);
  const int32_t layers = numlayer();

  menu("mHiddenLineRemoval");
  key(Qt::Key_F7);  // the lines onto a new layer, shown alone
  key(Qt::Key_Return);  // under the proposed name
  ASSERT_EQ(numlayer(), layers + 1) << "the drawing holds the new layer";
  lgl_addr last = NilAddr();
  for (lgl_addr a = lyr_first(); !isnil(a); a = lyr_next(a)) last = a;
  LyrRecord made;
  ASSERT_TRUE(lyr_get(last, made));
  EXPECT_GT(Copy(made.entcount), 9);
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);

  const QImage shown = restingScreen();
  std::vector<Pt2> outline;
  for (point c : Corners(nearAt, size)) {
    const QPoint px = pixelOf(Seen(c, view));
    outline.push_back({double(px.x()), double(-px.y())});
  }
  const std::vector<Pt2> hull = Hull(outline);
  // Where a far edge crosses an edge of the near box, the near box's ink is
  // there by right.
  auto onNearEdge = [&](Pt2 q) {
    for (int i = 0; i < 8; ++i)
      for (int j = i + 1; j < 8; ++j)
        if (__builtin_popcount(i ^ j) == 1 && SegmentDistance(q, outline[i], outline[j]) < 4) return true;
    return false;
  };
  // Every edge point of the far box seen through the near one is hidden.
  int hidden = 0, inked = 0;
  const std::vector<point> far = Corners(farAt, size);
  for (int i = 0; i < 8; ++i)
    for (int j = i + 1; j < 8; ++j) {
      if (__builtin_popcount(i ^ j) != 1) continue;
      for (int s = 0; s <= 40; ++s) {
        const double t = s / 40.0;
        const point p{far[i].x + (far[j].x - far[i].x) * t, far[i].y + (far[j].y - far[i].y) * t,
                      far[i].z + (far[j].z - far[i].z) * t};
        const QPoint px = pixelOf(Seen(p, view));
        const Pt2 q{double(px.x()), double(-px.y())};
        if (!WellInside(hull, q, 6) || onNearEdge(q)) continue;
        ++hidden;
        if (inkNear(shown, px, 1)) ++inked;
      }
    }
  EXPECT_GT(hidden, 20) << "part of the far box lies behind the near one";
  EXPECT_EQ(inked, 0);
  // The near box's outline is drawn.
  const QPoint a = pixelOf(Seen(Corners(nearAt, size)[4], view)), b = pixelOf(Seen(Corners(nearAt, size)[5], view));
  EXPECT_GT(inkAlong(shown, a, b), 0.9);
}

}  // namespace
}  // namespace krvn::test
