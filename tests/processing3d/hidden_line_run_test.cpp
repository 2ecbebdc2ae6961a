// Hidden-line removal as its callers run it: the exported `hide`, menu
// state 1034 entered through menuSub1034 by the command that owns it, and
// the run's tiles, seams, breaks and full store. Every case looks at the
// lines the run leaves on the output layer.
#include "processing3d/hidden_line/hide_run.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/menu_entries.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/export_registry.h"
#include "database/settings_defaults.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "processing3d/hidden_line/hide_collect.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "processing3d/hidden_line/hide_store.h"
#include "processing3d/tessellation/tess_contract.h"
#include "support/command_driver.h"
#include "views3d/view_menu.h"

namespace krvn {
namespace {

using HideFn = uint8_t (*)(ModeRecord, lgl_addr*, uint8_t, uint8_t);

struct Seg2 {
  double x1, y1, x2, y2;
};

class HideRunTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    view_window_set(-500, -400, 500, 400);
    view_setup();
    // The hidden-line settings of a new drawing.
    SvApplyDefaults(Sv, Savevar);
    RegisterHiddenLineExports();
    SetSvHideOptions(0);
    out = NewLayer().addr;
  }
  void TearDown() override {
    SetHideBreakPoll(nullptr);
    SetHideStoreBlockLimit(0);
    HideUseClipCube = 0;
    CommandTest::TearDown();
  }

  EntRecord Line3(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine3D);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer.addr);
    return e;
  }
  EntRecord Square(double half, double z) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    EntPolygon p = e.poly;
    const point v[4] = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
    p.nverts = 4;
    for (int k = 0; k < 4; ++k) {
      p.verts[k] = v[k];
      p.edgeflags[k] = 1;
    }
    p.top = v[0];
    e.poly = p;
    AddEntity(e, layer.addr);
    return e;
  }
  ModeRecord Mode() {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer.addr);
    return m;
  }
  uint8_t Hide(uint8_t flag, uint8_t option) {
    auto fn = FindExportAs<HideFn>("hide");
    EXPECT_NE(fn, nullptr);
    return fn ? fn(Mode(), &out, flag, option) : 0;
  }
  std::vector<EntRecord> Lines() const {
    std::vector<EntRecord> r;
    LyrRecord l;
    lyr_fetch(out, l);
    EntRecord e;
    for (lgl_addr a = l.entfirst; !isnil(a) && ent_get(e, a, false); a = e.next) r.push_back(e);
    return r;
  }
  // Whether a line joins the two plan points, either way round.
  static bool Has(const std::vector<EntRecord>& lines, Seg2 s, double tol = 1e-6) {
    return std::any_of(lines.begin(), lines.end(), [&](const EntRecord& e) {
      const point a = e.line.p1, b = e.line.p2;
      auto near = [&](point p, double x, double y) { return std::fabs(p.x - x) < tol && std::fabs(p.y - y) < tol; };
      return (near(a, s.x1, s.y1) && near(b, s.x2, s.y2)) || (near(a, s.x2, s.y2) && near(b, s.x1, s.y1));
    });
  }
  static const std::vector<Seg2>& SquareEdges() {
    static const std::vector<Seg2> s{{-96, -96, 96, -96}, {96, -96, 96, 96}, {96, 96, -96, 96}, {-96, 96, -96, -96}};
    return s;
  }

  lgl_addr out{-1, 0};
};

// The line below the square is hidden where the square covers it.
TEST_F(HideRunTest, SquareAboveALineLeavesSixLinesAndTheHiddenPartOnRequest) {
  Square(96, 0);
  Line3({-384, 0, -96}, {384, 0, -96});
  for (uint8_t option : {0, 1}) {
    SCOPED_TRACE(option);
    for (EntRecord e : Lines()) ent_del(e);
    EXPECT_EQ(Hide(1, option), 1);
    const std::vector<EntRecord> lines = Lines();
    ASSERT_EQ(lines.size(), option ? 7u : 6u);
    for (const EntRecord& e : lines) {
      EXPECT_EQ(+e.kind, kEntLine);
      const point a = e.line.p1, b = e.line.p2;
      EXPECT_EQ(+a.z, 0);
      EXPECT_EQ(+b.z, 0);
    }
    for (const Seg2& s : SquareEdges()) EXPECT_TRUE(Has(lines, s)) << s.x1 << "," << s.y1;
    EXPECT_TRUE(Has(lines, {-384, 0, -96, 0}));
    EXPECT_TRUE(Has(lines, {96, 0, 384, 0}));
    if (option) {
      auto hidden = std::find_if(lines.begin(), lines.end(), [](const EntRecord& e) { return e.color == 6; });
      ASSERT_NE(hidden, lines.end());
      EXPECT_TRUE(Has({*hidden}, {-96, 0, 96, 0}));
      const int32_t ltype = hidden->ltype;  // a copy: the record is packed
      EXPECT_EQ(ltype, 3);
    }
  }
  EXPECT_EQ(SvHideRunning(), false);
}

// The interactive command enters 1034 through menuSub1034 and reads the
// result from the record; the run clears the new-layer flag it was given.
TEST_F(HideRunTest, State1034RunsWhatMenuSub1034Asks) {
  Square(96, 0);
  Line3({-384, 0, -96}, {384, 0, -96});
  static Hide1034Request req;
  std::memset(&req, 0, sizeof req);
  const ModeRecord mode = Mode();
  int32_t continued = 0;
  Script(1033, 0, [&](uint8_t action, void*, void*) -> int32_t {
    if (action != 0) {
      ++continued;
      return 0;
    }
    int32_t next = 0;
    menuSub1034(out, mode, 1, 0, 0, &req, &next);
    return next;
  });
  mstate_result(1033);
  EXPECT_EQ(continued, 1) << "1034 returns to its caller";
  EXPECT_EQ(+req.reserved, 1) << "result";
  EXPECT_EQ(+req.b1, 0) << "the new-layer flag is cleared";
  EXPECT_EQ(Lines().size(), 6u);
}

// A polygon's void is left out of its faces; a slab's void (in the
// view-dependent tessellation the hidden-line command asks for) is a
// cut-out of its cap. Either way the segment shows through the hole.
TEST_F(HideRunTest, ASegmentBehindAFaceStaysVisibleInsideItsCutOut) {
  for (int32_t kind : {kEntPolygon, kEntSlab}) {
    SCOPED_TRACE(kind);
    for (EntRecord e : test::StoredEntities()) ent_del(e);
    for (EntRecord e : Lines()) ent_del(e);
    EntRecord face = Square(96, 0);
    if (kind == kEntSlab) {
      face.kind = kEntSlab;
      face.poly.isslab = 1;
      face.poly.top = point{-96, -96, 24};
      ASSERT_TRUE(ent_update(face));
    }
    EntRecord v;
    std::memset(&v, 0, sizeof v);
    const point hole[4] = {{-32, -32, 0}, {32, -32, 0}, {32, 32, 0}, {-32, 32, 0}};
    v.poly.nverts = 4;
    for (int k = 0; k < 4; ++k) {
      v.poly.verts[k] = hole[k];
      v.poly.edgeflags[k] = 1;
    }
    ASSERT_TRUE(void_add(face, v));
    Line3({-384, 0, -96}, {384, 0, -96});
    ViewDependentTess = kind == kEntSlab ? 1 : 0;
    ASSERT_EQ(Hide(1, 0), 1);
    ViewDependentTess = 0;
    const std::vector<EntRecord> lines = Lines();
    EXPECT_TRUE(Has(lines, {-384, 0, -96, 0}));
    EXPECT_TRUE(Has(lines, {-32, 0, 32, 0}));
    EXPECT_TRUE(Has(lines, {96, 0, 384, 0}));
    for (const EntRecord& e : lines) {
      const point a = e.line.p1, b = e.line.p2;
      if (a.y != 0 || b.y != 0) continue;
      for (double x : {-64.0, 64.0})
        EXPECT_FALSE(std::min(a.x, b.x) < x && std::max(a.x, b.x) > x) << "covered at " << x;
    }
  }
}

TEST_F(HideRunTest, SegmentsOfAtMostTheShortLengthAreWrittenAsNothing) {
  struct Case {
    double length;
    size_t lines;
  };
  for (const Case& c : {Case{0.1, 0u}, Case{0.12, 0u}, Case{0.2, 1u}}) {
    SCOPED_TRACE(c.length);
    for (EntRecord e : test::StoredEntities()) ent_del(e);
    for (EntRecord e : Lines()) ent_del(e);
    Line3({10, 10, 0}, {10 + c.length, 10, 0});
    EXPECT_EQ(Hide(1, 0), 1);
    EXPECT_EQ(Lines().size(), c.lines);
  }
}

TEST_F(HideRunTest, ALineAcrossAVerticalTileSeamComesOutAsOneLine) {
  SetSvHideTiles(true);
  SetSvHideTilesX(2);
  SetSvHideTilesY(1);
  SetSvHideOptions(kHideJoinSeams);
  const double seam = (ScreenBox.left + ScreenBox.right) / 2;
  Line3({seam - 200, 50, 0}, {seam + 200, 50, 0});
  ASSERT_EQ(Hide(1, 0), 1);
  const std::vector<EntRecord> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(Has(lines, {seam - 200, 50, seam + 200, 50}));
}

// The seam steps look only at the run's own lines: a line of the user's
// already on the output layer is neither joined nor deleted.
TEST_F(HideRunTest, SeamJoiningLeavesTheUsersOwnLinesAlone) {
  SetSvHideTiles(true);
  SetSvHideTilesX(2);
  SetSvHideTilesY(1);
  SetSvHideOptions(kHideJoinSeams);
  const double seam = (ScreenBox.left + ScreenBox.right) / 2;
  EntRecord mine;
  ent_init(mine, kEntLine);
  mine.line.p1 = point{seam - 300, 50, 0};
  mine.line.p2 = point{seam, 50, 0};
  mine.extra[2] = 0x80;  // looks like a left neighbour's line at the seam
  mine.extra[3] = 0;
  AddEntity(mine, out);
  Line3({seam, 50, 0}, {seam + 200, 50, 0});
  ASSERT_EQ(Hide(1, 0), 1);
  const std::vector<EntRecord> lines = Lines();
  EXPECT_TRUE(Has(lines, {seam - 300, 50, seam, 50})) << "the user's line is kept as it was";
  EXPECT_TRUE(Has(lines, {seam, 50, seam + 200, 50}));
}

// With piercing, the part in front of the face stays visible and the part
// behind is hidden where the face covers it.
TEST_F(HideRunTest, ALinePiercingAFaceIsCutWhereItPassesThrough) {
  Square(96, 0);
  Line3({-384, 0, -96}, {384, 0, 96});
  SetSvHidePierce(true);
  ASSERT_EQ(Hide(1, 0), 1);
  const std::vector<EntRecord> lines = Lines();
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_TRUE(Has(lines, {-384, 0, -96, 0}));
  EXPECT_TRUE(Has(lines, {0, 0, 384, 0}));
}

TEST_F(HideRunTest, MergingJoinsOverlappingCollinearLinesOfOneStyle) {
  struct Case {
    int32_t options;
    int32_t secondColour;
    size_t lines;
  };
  for (const Case& c : {Case{kHideMergeLines, 1, 1u}, Case{kHideMergeLines, 3, 2u},
                        Case{kHideMergeLines | kHideIgnoreColour, 3, 1u}, Case{0, 1, 2u}}) {
    SCOPED_TRACE(c.options * 10 + c.secondColour);
    for (EntRecord e : test::StoredEntities()) ent_del(e);
    for (EntRecord e : Lines()) ent_del(e);
    SetSvHideOptions(c.options);
    Line3({-100, 40, 0}, {20, 40, 0});
    EntRecord b;
    ent_init(b, kEntLine3D);
    b.line.p1 = point{0, 40, 0};
    b.line.p2 = point{150, 40, 0};
    b.color = c.secondColour;
    AddEntity(b, layer.addr);
    b.color = c.secondColour;
    ent_update(b);
    ASSERT_EQ(Hide(1, 0), 1);
    const std::vector<EntRecord> lines = Lines();
    EXPECT_EQ(lines.size(), c.lines);
    if (c.lines == 1) {
      EXPECT_TRUE(Has(lines, {-100, 40, 150, 40}));
    }
  }
}

// Seen from above, a box's edges fall on each other in plan: merged, its
// outline is four lines.
TEST_F(HideRunTest, MergingLeavesABoxSeenFromAboveAsFourLines) {
  EntRecord e;
  ent_init(e, kEntBox);
  EntBox b{};
  b.corners[0] = point{0, 0, 0};
  b.corners[1] = point{96, 0, 0};
  b.corners[2] = point{0, 96, 0};
  b.corners[3] = point{0, 0, 120};
  e.box = b;
  AddEntity(e, layer.addr);
  SetSvHideOptions(kHideMergeLines);
  ASSERT_EQ(Hide(1, 0), 1);
  const std::vector<EntRecord> lines = Lines();
  EXPECT_EQ(lines.size(), 4u);
  for (const Seg2& s : {Seg2{0, 0, 96, 0}, Seg2{96, 0, 96, 96}, Seg2{96, 96, 0, 96}, Seg2{0, 96, 0, 0}})
    EXPECT_TRUE(Has(lines, s));
}

// Thousands of boxes seen from above, so many that merged lines are looked
// up among more lines than the small drawings hold: every box is still
// four lines, and nothing else is left.
TEST_F(HideRunTest, MergingLeavesEveryBoxOfALargeGridAsFourLines) {
  constexpr int kSide = 40;
  view_window_set(-100, -100, kSide * 144.0, kSide * 144.0);
  view_setup();
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      EntRecord e;
      ent_init(e, kEntBox);
      EntBox b{};
      const double x = i * 144.0, y = j * 144.0;
      b.corners[0] = point{x, y, 0};
      b.corners[1] = point{x + 96, y, 0};
      b.corners[2] = point{x, y + 96, 0};
      b.corners[3] = point{x, y, 120};
      e.box = b;
      AddEntity(e, layer.addr);
    }
  SetSvHideOptions(kHideMergeLines);
  ASSERT_EQ(Hide(1, 0), 1);
  const std::vector<EntRecord> lines = Lines();
  EXPECT_EQ(lines.size(), 4u * kSide * kSide);
  for (int i = 0; i < kSide; i += 13)
    for (int j = 0; j < kSide; j += 7) {
      const double x = i * 144.0, y = j * 144.0;
      for (const Seg2& s : {Seg2{x, y, x + 96, y}, Seg2{x + 96, y, x + 96, y + 96}, Seg2{x + 96, y + 96, x, y + 96},
                            Seg2{x, y + 96, x, y}})
        EXPECT_TRUE(Has(lines, s)) << i << " " << j;
    }
}

// With the hidden parts written too, each part of an edge comes out once.
TEST_F(HideRunTest, ShowHiddenWritesEveryPartOfAnEdgeExactlyOnce) {
  Square(96, 0);
  Square(48, -48);
  ASSERT_EQ(Hide(1, 1), 1);
  const std::vector<EntRecord> lines = Lines();
  // The outer square's four edges and the inner one's, all hidden.
  ASSERT_EQ(lines.size(), 8u);
  int hidden = 0;
  for (const EntRecord& e : lines) hidden += e.color == 6 ? 1 : 0;
  EXPECT_EQ(hidden, 4);
}

// In perspective the near plane z = -d cuts what lies beyond it: a face
// across it gains a drawn edge along it, a face wholly beyond it is gone.
TEST_F(HideRunTest, InPerspectiveTheNearPlaneCutsFacesAndDrawsTheCut) {
  SetSvViewMode(3);
  SetSvEyeDistance(10);
  auto polygon = [&](const std::vector<point>& pts, uint8_t flag) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    EntPolygon p = e.poly;
    p.nverts = static_cast<int32_t>(pts.size());
    for (size_t k = 0; k < pts.size(); ++k) {
      p.verts[k] = pts[k];
      p.edgeflags[k] = flag;
    }
    p.top = pts[0];
    e.poly = p;
    AddEntity(e, layer.addr);
  };
  // Its own edges not drawn; it rises through z = -10 at y = -5.
  polygon({{-50, -50, -100}, {50, -50, -100}, {50, 50, 100}, {-50, 50, 100}}, 0);
  // Wholly beyond the near plane, every edge drawn.
  polygon({{200, 200, 0}, {300, 200, 0}, {300, 300, 0}, {200, 300, 0}}, 1);
  ASSERT_EQ(Hide(1, 0), 1);
  const std::vector<EntRecord> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(Has(lines, {50, -5, -50, -5}, 1e-9));
}

// Culling drops only faces that other faces of the solid hide: a box seen
// from an isometric view leaves the same visible edges either way.
TEST_F(HideRunTest, ABoxShowsTheSameVisibleEdgesWithFacesTurnedAwayCulled) {
  const mat4 keep = CurMat;
  SetSvViewMode(kViewParallel);
  setident(CurMat);
  catrotate(CurMat, 0.78539816339744831, 2);
  catrotate(CurMat, -kIsometricTilt, 0);
  EntRecord box;
  ent_init(box, kEntBox);
  EntBox b{};
  b.corners[0] = point{-60, -60, -60};
  b.corners[1] = point{60, -60, -60};
  b.corners[2] = point{-60, 60, -60};
  b.corners[3] = point{-60, -60, 60};
  box.box = b;
  AddEntity(box, layer.addr);
  std::vector<std::vector<long>> shown[2];
  SetCullBackFaces(true);
  for (uint8_t vd : {0, 1}) {
    for (EntRecord e : Lines()) ent_del(e);
    ViewDependentTess = vd;
    const uint8_t ok = Hide(1, 0);
    ViewDependentTess = 0;
    ASSERT_EQ(ok, 1);
    for (const EntRecord& e : Lines()) {
      const point a = e.line.p1, z = e.line.p2;
      std::vector<long> s{std::lround(a.x), std::lround(a.y), std::lround(z.x), std::lround(z.y)};
      if (std::make_pair(s[2], s[3]) < std::make_pair(s[0], s[1])) s = {s[2], s[3], s[0], s[1]};
      shown[vd].push_back(s);
    }
    std::sort(shown[vd].begin(), shown[vd].end());
  }
  CurMat = keep;
  // The three faces at the near corner: six outline edges and three inner.
  EXPECT_EQ(shown[0].size(), 9u);
  EXPECT_EQ(shown[1], shown[0]);
}

int g_collectPolls = 0;
int32_t BreakAtThirdCollectingPoll() {
  if (HideCurrentState && ++g_collectPolls == 3) return -1;
  return 0;
}

// One short line in the middle of each of the 4 x 3 tiles; the user breaks
// while the third tile is collected.
TEST_F(HideRunTest, ABreakInTheThirdOfTwelveTilesKeepsTheLinesOfTheFirstTwo) {
  SetSvHideTiles(true);
  SetSvHideTilesX(4);
  SetSvHideTilesY(3);
  const ViewBoxRec r{ScreenBox.top, ScreenBox.bottom, ScreenBox.right, ScreenBox.left};
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 3; ++j) {
      const HideTileRect t = HideTileOf(r, i, j);
      const double cx = (t.minX + t.maxX) / 2, cy = (t.minY + t.maxY) / 2;
      Line3({cx - 10, cy, 0}, {cx + 10, cy, 0});
    }
  g_collectPolls = 0;
  SetHideBreakPoll(&BreakAtThirdCollectingPoll);
  sink.writes.clear();
  EXPECT_EQ(Hide(1, 0), 1);
  const std::vector<int> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), -711), errors.end());
  const std::vector<EntRecord> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  for (int32_t j = 0; j < 2; ++j) {
    const HideTileRect t = HideTileOf(r, 0, j);
    const double cx = (t.minX + t.maxX) / 2, cy = (t.minY + t.maxY) / 2;
    EXPECT_TRUE(Has(lines, {cx - 10, cy, cx + 10, cy}));
  }
}

// Two tiles side by side: the first fits in the store, the second does not.
TEST_F(HideRunTest, AFullStoreShowsItsOwnMessageAndKeepsTheLinesWritten) {
  SetSvHideTiles(true);
  SetSvHideTilesX(2);
  SetSvHideTilesY(1);
  const double seam = (ScreenBox.left + ScreenBox.right) / 2;
  Line3({seam - 200, 0, 0}, {seam - 100, 0, 0});
  for (int k = 0; k < 5; ++k) Line3({seam + 100, 20.0 * k, 0}, {seam + 200, 20.0 * k, 0});
  SetHideStoreBlockLimit(8);
  sink.writes.clear();
  EXPECT_EQ(Hide(1, 0), 1);
  const std::vector<int> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), -712), errors.end());
  EXPECT_EQ(std::find(errors.begin(), errors.end(), -711), errors.end());
  const std::vector<EntRecord> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(Has(lines, {seam - 200, 0, seam - 100, 0}));
}

TEST_F(HideRunTest, BadInputGivesNoResultAndNoCrash) {
  Line3({0, 0, 0}, {100, 0, 0});
  auto fn = FindExportAs<HideFn>("hide");
  ASSERT_NE(fn, nullptr);
  ModeRecord broken = Mode();
  broken.space = 0x7fffffff;
  broken.walk = 250;
  EXPECT_EQ(fn(broken, &out, 1, 0), 0) << "a mode record naming no drawing";
  lgl_addr none = NilAddr();
  sink.writes.clear();
  EXPECT_EQ(fn(Mode(), &none, 1, 0), 0) << "flag 1 with a nil layer";
  const std::vector<int> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), -1086), errors.end());
  lgl_addr bad{4000, 64};
  EXPECT_EQ(fn(Mode(), &bad, 1, 0), 0) << "flag 1 with a layer that cannot be read";
  EXPECT_EQ(fn(Mode(), nullptr, 1, 0), 0);

  lgl_addr screenOnly = out;
  EXPECT_EQ(fn(Mode(), &screenOnly, 0, 0), 1);
  EXPECT_TRUE(isnil(screenOnly)) << "flag 0 draws on the screen only";
  EXPECT_TRUE(Lines().empty());

  SetSvHideTiles(true);
  struct Grid {
    int32_t x, y, x2, y2;
  };
  for (const Grid& g : {Grid{0, 1, 1, 1}, Grid{-5, 2, 1, 2}, Grid{100000, 1, kHideTilesMax, 1}}) {
    SetSvHideTilesX(g.x);
    SetSvHideTilesY(g.y);
    EXPECT_EQ(fn(Mode(), &screenOnly, 0, 0), 1);
    EXPECT_EQ(SvHideTilesX(), g.x2);
    EXPECT_EQ(SvHideTilesY(), g.y2);
  }
}

}  // namespace
}  // namespace krvn
