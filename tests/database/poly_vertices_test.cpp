#include "database/poly_vertices.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "database/attributes.h"
#include "database/blocks.h"
#include "database/chain_repair.h"
#include "database/db_errors.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_hooks.h"
#include "database/upcalls.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

constexpr double kPi = std::numbers::pi;

struct Vert {
  double x, y, z, bulge;
  uint8_t flag = 0;
};

class PolyVerticesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    setnil(first);
    setnil(last);
  }
  void TearDown() override {
    SetUndoRecorder(nullptr);
    SetShellHooks(nullptr);
    DrawingTest::TearDown();
  }

  // Appends the vertices to the fixture's chain; their addresses.
  std::vector<lgl_addr> Build(const std::vector<Vert>& verts) {
    std::vector<lgl_addr> out;
    for (const Vert& w : verts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = {w.x, w.y, w.z};
      v.bulge = w.bulge;
      v.shape = w.bulge != 0.0 ? kPvertArc : kPvertStraight;
      v.segFlag = w.flag;
      EXPECT_TRUE(polyvert_add(v, first, last));
      out.push_back(v.addr);
    }
    return out;
  }
  std::vector<double> Xs() {
    std::vector<double> xs;
    for (const PvertRecord& v : polyvert_readchain(&space, first)) xs.push_back(Copy(v.pnt.x));
    return xs;
  }
  // Every link of the chain agrees with its neighbours and the anchors.
  void ExpectLinked() {
    const std::vector<PvertRecord> c = polyvert_readchain(&space, first);
    if (c.empty()) {
      EXPECT_TRUE(isnil(first));
      EXPECT_TRUE(isnil(last));
      return;
    }
    EXPECT_TRUE(isnil(c.front().prev));
    EXPECT_TRUE(eq_lgl_addr(c.back().addr, last));
    EXPECT_TRUE(isnil(c.back().next));
    for (size_t i = 1; i < c.size(); ++i) {
      EXPECT_TRUE(eq_lgl_addr(c[i].prev, c[i - 1].addr)) << i;
      EXPECT_TRUE(eq_lgl_addr(c[i - 1].next, c[i].addr)) << i;
    }
  }
  void SetStoredNext(lgl_addr a, lgl_addr next) { std::memcpy(Block(a) + kPvertStoredNext, &next, 8); }
  template <class F>
  static int32_t CodeOf(F&& f) {
    try {
      f();
    } catch (const EKorvaneInvalidOperation& e) {
      return e.Code();
    }
    return 0;
  }

  lgl_addr first, last;
};

// A closed 10 x 10 square whose top side is a half circle (bulge 1), read
// back with the segment end of each vertex, the closing flag and the
// segment flags (a stored flag above 1 reads as 0).
TEST_F(PolyVerticesTest, ChainWithBulgesRoundTrips) {
  Build({{0, 0, 1, 0}, {10, 0, 1, 0, 1}, {10, 10, 2, 1}, {0, 10, 2, 0, 7}});
  const std::vector<PvertRecord> c = polyvert_readchain(&space, first);
  ASSERT_EQ(c.size(), 4u);
  const double ends[4][2] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Copy(c[i].nextPnt.x), ends[i][0]) << i;
    EXPECT_EQ(Copy(c[i].nextPnt.y), ends[i][1]) << i;
    EXPECT_EQ(c[i].isLast, i == 3 ? 1 : 0) << i;
    EXPECT_EQ(Copy(c[i].addrSpace), AddrSpaceIdOf(&space));
  }
  EXPECT_EQ(c[2].shape, kPvertArc);
  EXPECT_EQ(Copy(c[2].bulge), 1.0);
  EXPECT_EQ(Copy(c[2].pnt.z), 2.0);
  EXPECT_EQ(c[1].segFlag, 1);
  EXPECT_EQ(c[3].segFlag, 0);
  EXPECT_EQ(polyvert_count(first), 4);
  EXPECT_EQ(polyvert_count(lgl_addr{-1, 0}), 0);
  ExpectLinked();

  // The arc side is the half circle of radius 5 over the top edge, outwards.
  EXPECT_NEAR(disfrompolyvert(c[2], point{5, 15, 0}), 0.0, 1e-9);
  EXPECT_NEAR(polyvert_mindist(&space, first, point{5, 16, 0}, false), 1.0, 1e-9);
  // The closing side counts only when asked.
  EXPECT_NEAR(polyvert_mindist(&space, first, point{-3, 5, 0}, true), 9.0, 1e-9);
  EXPECT_NEAR(polyvert_mindist(&space, first, point{-3, 5, 0}, false), 34.0, 1e-9);
  PvertRecord near;
  polyvert_init(near);
  polyvert_nearest(&space, first, near, point{-3, 5, 0}, true);
  EXPECT_EQ(near.pnt.y, 10.0);
  EXPECT_EQ(near.isLast, 1);
}

// The stored block: next, prev, shape, flag, bulge and point at their
// offsets; the unused link and bytes 28 to 31 are left alone.
TEST_F(PolyVerticesTest, StoredVertexLayout) {
  const std::vector<lgl_addr> a = Build({{1, 2, 3, 0}, {4, 5, 6, 0}});
  std::memset(Block(a[1]) + 28, 0xEE, 4);
  PvertRecord v;
  ASSERT_TRUE(polyvert_get(v, a[1], first));
  v.bulge = -0.5;
  v.shape = kPvertArc;
  v.segFlag = 1;
  polyvert_update(v);
  const uint8_t* b = Block(a[1]);
  lgl_addr link, next, prev;
  std::memcpy(&link, b, 8);
  std::memcpy(&next, b + 8, 8);
  std::memcpy(&prev, b + 16, 8);
  EXPECT_TRUE(isnil(link));
  EXPECT_TRUE(isnil(next));
  EXPECT_TRUE(eq_lgl_addr(prev, a[0]));
  EXPECT_EQ(b[24], 1);
  EXPECT_EQ(b[25], 0);
  EXPECT_EQ(b[26], 1);
  EXPECT_EQ(b[27], 0);
  EXPECT_EQ(std::vector<uint8_t>(b + 28, b + 32), std::vector<uint8_t>(4, 0xEE));
  double bulge;
  point p;
  std::memcpy(&bulge, b + 32, 8);
  std::memcpy(&p, b + 40, 24);
  EXPECT_EQ(bulge, -0.5);
  EXPECT_EQ(p.x, 4.0);
  EXPECT_EQ(p.z, 6.0);
}

TEST_F(PolyVerticesTest, ReadingNormalisesTinyBulgesAndLoneVertices) {
  const std::vector<lgl_addr> a = Build({{3, 4, 5, 5e-11}});
  PvertRecord v;
  ASSERT_TRUE(polyvert_get(v, a[0], first));
  EXPECT_EQ(v.shape, kPvertStraight);
  EXPECT_EQ(v.bulge, 0.0);
  // One vertex: its segment closes onto itself.
  EXPECT_EQ(v.isLast, 1);
  EXPECT_EQ(v.nextPnt.x, 3.0);
  EXPECT_EQ(v.nextPnt.y, 4.0);
  // Nil, header and free addresses do not read; the fetch form raises 704.
  EXPECT_FALSE(polyvert_get(v, lgl_addr{-1, 0}, first));
  EXPECT_FALSE(polyvert_get(v, lgl_addr{0, 0}, first));
  EXPECT_FALSE(polyvert_get(v, lgl_addr{a[0].page, 64 * 100}, first));
  EXPECT_EQ(CodeOf([&] { polyvert_getorfail(v, lgl_addr{-1, 0}, first); }), kDbErrVertexFetch);
}

TEST_F(PolyVerticesTest, InsertAndDeleteKeepLinksBothWays) {
  const std::vector<lgl_addr> a = Build({{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}});
  PvertRecord v;
  polyvert_init(v);
  v.pnt.x = 2.5;
  ASSERT_TRUE(polyvert_ins(v, a[1], first, last));
  polyvert_init(v);
  v.pnt.x = 0.5;
  ASSERT_TRUE(polyvert_ins(v, lgl_addr{-1, 0}, first, last));  // nil: the new first
  polyvert_init(v);
  v.pnt.x = 4;
  ASSERT_TRUE(polyvert_ins(v, last, first, last));  // after the last: the new last
  EXPECT_EQ(Xs(), (std::vector<double>{0.5, 1, 2, 2.5, 3, 4}));
  ExpectLinked();

  const int32_t used = space.usedTotal;
  auto del = [&](size_t index) {
    PvertRecord d;
    ASSERT_TRUE(polyvert_read(d, polyvert_readchain(&space, first)[index].addr, first, &space));
    EXPECT_TRUE(polyvert_del(d, first, last));
  };
  del(2);  // middle
  del(0);  // first
  del(3);  // last
  EXPECT_EQ(Xs(), (std::vector<double>{1, 2.5, 3}));
  EXPECT_EQ(space.usedTotal, used - 3);
  ExpectLinked();
  // A stale record (its block already free) changes nothing.
  PvertRecord stale;
  polyvert_init(stale);
  stale.addr = a[1];
  EXPECT_FALSE(polyvert_del(stale, first, last));
  del(0);
  del(0);
  del(0);  // the only vertex: both anchors nil
  EXPECT_TRUE(isnil(first));
  EXPECT_TRUE(isnil(last));
  EXPECT_EQ(space.usedTotal, used - 6);
}

TEST_F(PolyVerticesTest, UndoRecordersHearAddChangeAndDelete) {
  struct Recorder : UndoRecorder {
    std::vector<char> calls;
    void PvertAdded(const PvertRecord&) override { calls.push_back('a'); }
    void PvertChanged(const PvertRecord&) override { calls.push_back('c'); }
    void PvertDeleted(const PvertRecord&) override { calls.push_back('d'); }
  };
  static Recorder recorder;
  recorder = Recorder{};
  SetUndoRecorder(&recorder);
  const std::vector<char>& calls = recorder.calls;
  const std::vector<lgl_addr> a = Build({{1, 0, 0, 0}, {2, 0, 0, 0}});
  PvertRecord v;
  ASSERT_TRUE(polyvert_get(v, a[0], first));
  polyvert_write(v, false);
  polyvert_update(v);
  ASSERT_TRUE(polyvert_del(v, first, last));
  EXPECT_EQ(calls, (std::vector<char>{'a', 'a', 'c', 'd'}));
}

TEST_F(PolyVerticesTest, CopyChainAppendsToAnotherSpace) {
  Build({{1, 0, 0, 0.25}, {2, 0, 0, 0}, {3, 1, 0, -1}});
  TKVMemoryStream otherStream;
  TKVAddrSpace other;
  ASSERT_TRUE(addrSpcCreate("pvother", &other, &otherStream));
  lgl_addr tf, tl;
  setnil(tf);
  setnil(tl);
  ASSERT_TRUE(polyvert_copy(first, tf, tl, &other, &space));
  // Copying a chain onto its own end doubles it once.
  ASSERT_TRUE(polyvert_copychain(tf, tf, tl, &other, &other));
  const std::vector<PvertRecord> c = polyvert_readchain(&other, tf);
  ASSERT_EQ(c.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Copy(c[i].pnt.x), double(i % 3 + 1)) << i;
  EXPECT_EQ(Copy(c[2].bulge), -1.0);
  EXPECT_EQ(Copy(c[5].bulge), -1.0);
  EXPECT_EQ(c[0].addrSpace, AddrSpaceIdOf(&other));
  addrSpcClose(&other, false, false);
}

// Links that loop or name no vertex end every walk; the repair switch lets
// the last readable vertex close to the first.
TEST_F(PolyVerticesTest, DamagedChainsStop) {
  const std::vector<lgl_addr> a = Build({{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}});
  SetStoredNext(a[2], a[0]);  // a loop
  EXPECT_EQ(polyvert_count(first), 3);
  EXPECT_EQ(polyvert_readchain(&space, first).size(), 3u);
  EXPECT_NEAR(polyvert_mindist(&space, first, point{2, 1, 0}, true), 1.0, 1e-12);

  SetStoredNext(a[1], lgl_addr{a[0].page, 64 * 90});  // a free block
  EXPECT_EQ(Xs(), (std::vector<double>{1}));
  PvertRecord v;
  EXPECT_FALSE(polyvert_get(v, a[1], first));
  // The drawing window's repair switch, as the drawing audit sets it.
  struct Window : ShellHooks {
    bool repair = false;
    bool RepairSwitch() override { return repair; }
  };
  static Window window;
  SetShellHooks(&window);
  bool& repair = window.repair;
  repair = true;
  ASSERT_TRUE(polyvert_get(v, a[1], first));
  EXPECT_EQ(v.isLast, 1);
  EXPECT_EQ(v.nextPnt.x, 1.0);
  EXPECT_EQ(Xs(), (std::vector<double>{1, 2}));
  repair = false;

  // Deleting a damaged chain ends with both anchors nil.
  SetStoredNext(a[1], a[0]);
  const int32_t used = space.usedTotal;
  polyvert_delall(&space, first, last);
  EXPECT_TRUE(isnil(first));
  EXPECT_TRUE(isnil(last));
  EXPECT_EQ(space.usedTotal, used - 2);  // the third was cut off by the damage

  // Appending after a last vertex that cannot be read raises 701 and keeps
  // the new block.
  first = a[0];
  last = lgl_addr{a[0].page, 64 * 91};
  const int32_t before = space.usedTotal;
  polyvert_init(v);
  EXPECT_EQ(CodeOf([&] { polyvert_add(v, first, last); }), kDbErrVertexNeighbour);
  EXPECT_EQ(space.usedTotal, before);
}

TEST_F(PolyVerticesTest, BulgeMaths) {
  point c;
  double r, s, e;
  bool ccw;
  // A bulge of 1 is a half circle.
  bulgearc_calc(point{0, 0, 7}, point{2, 0, 9}, 1.0, c, r, s, e, ccw);
  EXPECT_NEAR(c.x, 1, 1e-12);
  EXPECT_NEAR(c.y, 0, 1e-12);
  EXPECT_EQ(c.z, 7.0);
  EXPECT_NEAR(r, 1, 1e-12);
  EXPECT_TRUE(ccw);
  EXPECT_NEAR(s, kPi, 1e-12);
  EXPECT_NEAR(e, 2 * kPi, 1e-12);
  bulgearc_calc(point{0, 0, 0}, point{2, 0, 0}, -1.0, c, r, s, e, ccw);
  EXPECT_FALSE(ccw);
  EXPECT_NEAR(c.x, 1, 1e-12);
  EXPECT_NEAR(r, 1, 1e-12);
  // No arc for a zero or non-finite bulge.
  bulgearc_calc(point{3, 4, 0}, point{5, 4, 0}, 0.0, c, r, s, e, ccw);
  EXPECT_EQ(r, 0.0);
  bulgearc_calc(point{3, 4, 0}, point{5, 4, 0}, std::nan(""), c, r, s, e, ccw);
  EXPECT_EQ(r, 0.0);

  point p1, p2;
  double b;
  arc2bulge_calc(point{0, 0, 3}, 2, 0, kPi / 2, true, p1, p2, b);
  EXPECT_NEAR(b, std::tan(kPi / 8), 1e-12);
  EXPECT_NEAR(p1.x, 2, 1e-12);
  EXPECT_NEAR(p2.y, 2, 1e-12);
  EXPECT_EQ(p2.z, 3.0);
  arc_to_bulge(point{0, 0, 0}, 2, 0, kPi / 2, false, p1, p2, b);
  EXPECT_NEAR(b, -1 / std::tan(kPi / 8), 1e-9);
  // Back to the arc: the three-quarter arc the other way round.
  bulge_to_arc(p1, p2, b, c, r, s, e, ccw);
  EXPECT_FALSE(ccw);
  EXPECT_NEAR(c.x, 0, 1e-9);
  EXPECT_NEAR(c.y, 0, 1e-9);
  EXPECT_NEAR(r, 2, 1e-9);

  // Bulge to arc and back over a table of segments.
  const double bulges[] = {0.1, 0.5, 1.0, 2.5, -0.3, -1.0, -4.0};
  for (double bu : bulges) {
    bulgearc_calc(point{1, 2, 0}, point{4, -1, 0}, bu, c, r, s, e, ccw);
    if (!ccw) std::swap(s, e);
    arc2bulge_calc(c, r, s, e, true, p1, p2, b);
    if (!ccw) std::swap(p1, p2);
    EXPECT_NEAR(ccw ? b : -b, bu, 1e-9) << bu;
    EXPECT_NEAR(p1.x, 1, 1e-9) << bu;
    EXPECT_NEAR(p2.y, -1, 1e-9) << bu;
  }
}

TEST_F(PolyVerticesTest, SegmentsToEntitiesAndBack) {
  PvertRecord v;
  polyvert_init(v);
  v.pnt = {0, 0, 1};
  v.nextPnt = {2, 0, 4};
  v.shape = kPvertArc;
  v.bulge = -1;
  EntRecord e;
  polyvert2ent(v, e);
  ASSERT_EQ(Copy(e.kind), kEntArc);
  EXPECT_NEAR(Copy(e.circle.startang), 0, 1e-12);  // counter-clockwise from 0 to pi
  EXPECT_NEAR(Copy(e.circle.endang), kPi, 1e-12);
  EXPECT_NEAR(Copy(e.circle.radius), 1, 1e-12);
  EXPECT_EQ(Copy(e.circle.centre.z), 1.0);
  EXPECT_EQ(Copy(e.circle.z1), 4.0);

  // Running the arc backwards (angles swapped, ccw false) gives the segment
  // from its end point to its start point.
  PvertRecord w;
  polyvert_init(w);
  EntRecord rev = e;
  rev.circle.startang = e.circle.endang;
  rev.circle.endang = e.circle.startang;
  ent2polyvert(rev, w, false);
  EXPECT_EQ(w.shape, kPvertArc);
  EXPECT_NEAR(w.bulge, -1, 1e-9);
  EXPECT_NEAR(w.pnt.x, 0, 1e-9);
  EXPECT_NEAR(w.nextPnt.x, 2, 1e-9);
  EXPECT_EQ(w.pnt.z, 4.0);

  v.shape = kPvertStraight;
  v.bulge = 0;
  polyvert2ent(v, e);
  ASSERT_EQ(Copy(e.kind), kEntLine);
  EXPECT_EQ(Copy(e.line.p2.z), 4.0);
  ent_init(e, kEntPoint);
  e.marker.p1 = {5, 6, 0};
  ent2polyvert(e, w, true);
  EXPECT_EQ(w.shape, kPvertStraight);
  EXPECT_EQ(w.pnt.x, 5.0);
  EXPECT_EQ(w.isLast, 1);
  ent_init(e, kEntCircle);
  const PvertRecord before = w;
  ent2polyvert(e, w, true);
  EXPECT_EQ(std::memcmp(&before, &w, sizeof w), 0);
}

TEST_F(PolyVerticesTest, DedupRemovesZeroLengthSegmentsButKeepsOneVertex) {
  Build({{0, 0, 0, 0}, {0, 0, 5, 0}, {4, 0, 0, 0}, {4, 3, 0, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(polyvert_dedupchain(&space, first, last), 2);
  EXPECT_EQ(Xs(), (std::vector<double>{0, 4, 4}));
  ExpectLinked();

  polyvert_delall(&space, first, last);
  Build({{1, 1, 0, 0}, {1, 1, 0, 0}});
  EXPECT_EQ(polyvert_dedupchain(&space, first, last), 1);
  EXPECT_EQ(Xs(), (std::vector<double>{1}));

  // Over the drawing, each polyline is stored afterwards.
  polyvert_delall(&space, first, last);
  Build({{1, 1, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 0}});
  LyrRecord layer;
  ASSERT_EQ(lyr_new(layer), 0);
  EntRecord pl;
  ent_init(pl, kEntPolyline);
  pl.pline.vfirst = first;
  pl.pline.vlast = last;
  EntProps props;
  entprops_init(props);
  ASSERT_TRUE(ent_add2lyr(pl, props, layer.addr));
  struct Recorder : UndoRecorder {
    int updates = 0;
    bool EntChanged(const EntRecord& e) override {
      if (e.kind == kEntPolyline) ++updates;
      return true;
    }
  };
  static Recorder recorder;
  recorder = Recorder{};
  SetUndoRecorder(&recorder);
  polyvert_dedup();
  EXPECT_EQ(recorder.updates, 1);
  ASSERT_TRUE(ent_get(pl, pl.addr, false));
  EXPECT_EQ(polyvert_countin(&space, pl.pline.vfirst), 2);
}

TEST_F(PolyVerticesTest, BakeMatrixMovesVerticesFlipsBulgesAndScalesTheArrow) {
  Build({{0, 0, 3, 0.5}, {10, 0, 3, 0}});
  EntRecord pl;
  ent_init(pl, kEntPolyline);
  pl.pline.vfirst = first;
  pl.pline.vlast = last;
  pl.pline.z1 = 1;
  pl.pline.z2 = 2;
  lgl_addr af = pl.atrfirst, al = pl.atrlast;
  AtrRecord arrow;
  atr_init(arrow, kAtrInteger);
  SetAtrName(arrow, "*KV-ARROW");
  arrow.positioned = 1;  // the placement area is stored
  const double size = 8;
  std::memcpy(reinterpret_cast<uint8_t*>(&arrow) + offsetof(AtrRecord, dispPnt) + 4, &size, 8);
  ASSERT_TRUE(atr_linkto(arrow, &space, af, al));
  pl.atrfirst = af;
  pl.atrlast = al;
  mat4 m;
  setscale(m, -2, 2, 1);  // mirrored in plan, mean plan scale 2
  cattran(m, 100, 0, 5);
  pl.matrix = m;
  pline_bakematrix(pl);

  const std::vector<PvertRecord> c = polyvert_readchain(&space, first);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].pnt.x, 100.0);
  EXPECT_EQ(Copy(c[1].pnt.x), 80.0);
  EXPECT_EQ(Copy(c[1].pnt.z), 3.0);
  EXPECT_EQ(c[0].bulge, -0.5);
  EXPECT_EQ(Copy(pl.pline.z1), 6.0);
  EXPECT_EQ(Copy(pl.pline.z2), 7.0);
  EXPECT_TRUE(mat_isident(mat4{pl.matrix}));
  ASSERT_TRUE(ent_getarrow(pl, arrow));
  double got;
  std::memcpy(&got, reinterpret_cast<uint8_t*>(&arrow) + offsetof(AtrRecord, dispPnt) + 4, 8);
  EXPECT_EQ(got, 16.0);
}

TEST_F(PolyVerticesTest, LabelRecordBecomesTextEntity) {
  AtrRecord label;
  std::memset(&label, 0, sizeof label);
  uint8_t* v = reinterpret_cast<uint8_t*>(&label) + offsetof(AtrRecord, value);
  const point ins{1, 2, 3};
  std::memcpy(v, &ins, 24);
  v[24] = 1;  // knock-out
  const double size = 12.5;
  std::memcpy(v + 28, &size, 8);
  v[60] = 5;
  std::memcpy(v + 61, "arial", 5);
  v[157] = 1;  // overline
  EntRecord pl, t;
  ent_init(pl, kEntPolyline);
  pl.color = 42;
  pl.pline.z1 = 9;
  pl.pline.z2 = 11;
  atrtext2ent(label, pl, t);
  EXPECT_EQ(Copy(t.kind), kEntText);
  EXPECT_EQ(Copy(t.color), 42);
  EXPECT_EQ(Copy(t.text.p1.y), 2.0);
  EXPECT_EQ(Copy(t.text.knockout), 1);
  EXPECT_EQ(Copy(t.text.size), 12.5);
  EXPECT_EQ(t.text.font.str(), "arial");
  EXPECT_EQ(Copy(t.text.overline), 1);
  EXPECT_EQ(Copy(t.text.z1), 9.0);
  EXPECT_EQ(Copy(t.text.z2), 11.0);
}

}  // namespace
}  // namespace krvn
