#include "database/polyline_voids.h"

#include <cstring>
#include <vector>

#include "database/attributes.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_init.h"
#include "database/entity_voids.h"
#include "database/poly_vertices.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class PolylineVoidsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ent_init(pl, kEntPolyline);
    pl.addr = lgl_addr{6, 192};  // the polyline itself is not stored here
    pl.color = 33;
    pl.layer = lgl_addr{4, 64};
    pl.pline.z1 = 2;
    pl.pline.z2 = 8;
    lgl_addr f, l;
    setnil(f);
    setnil(l);
    AddVerts(f, l, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    pl.pline.vfirst = f;
    pl.pline.vlast = l;
    pl.pline.voidfirst = NilAddr();
    pl.pline.voidlast = NilAddr();
  }

  void AddVerts(lgl_addr& f, lgl_addr& l, const std::vector<std::pair<double, double>>& pts) {
    for (const auto& [x, y] : pts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = {x, y, 0};
      ASSERT_TRUE(polyvert_add(v, f, l));
    }
  }
  // A void added to pl with a square of side s at (x, x), written back.
  lgl_addr AddVoid(double x, double s) {
    EntRecord v;
    std::memset(&v, 0, sizeof v);
    EXPECT_TRUE(plvoid_add(pl, v));
    lgl_addr f = v.pline.vfirst, l = v.pline.vlast;
    AddVerts(f, l, {{x, x}, {x + s, x}, {x + s, x + s}, {x, x + s}});
    v.pline.vfirst = f;
    v.pline.vlast = l;
    EXPECT_TRUE(plvoid_update(v));
    return v.addr;
  }
  EntRecord Read(lgl_addr a) {
    EntRecord v;
    EXPECT_TRUE(plvoid_read(v, a, &space));
    return v;
  }
  // The first x of every boundary pline_nextbound gives.
  std::vector<double> Bounds(const EntRecord& e) {
    std::vector<double> xs;
    bool firstCall = true;
    lgl_addr cur, lastVert, firstVert;
    setnil(cur);
    while (xs.size() < 100 && pline_nextbound(firstCall, e, cur, lastVert, firstVert)) {
      const std::vector<PvertRecord> c = polyvert_readchain(AddrSpaceFromId(e.space), firstVert);
      xs.push_back(c.empty() ? -1 : c.front().pnt.x);
      EXPECT_TRUE(c.empty() || eq_lgl_addr(c.back().addr, lastVert));
    }
    return xs;
  }
  lgl_addr Link(lgl_addr a) {
    lgl_addr l;
    std::memcpy(&l, Block(a), 8);
    return l;
  }

  EntRecord pl;
};

TEST_F(PolylineVoidsTest, BoundaryWalkGivesTheOutlineThenEachVoid) {
  EXPECT_EQ(Bounds(pl), (std::vector<double>{0}));
  AddVoid(10, 20);
  AddVoid(50, 10);
  EXPECT_EQ(Bounds(pl), (std::vector<double>{0, 10, 50}));
  EXPECT_EQ(plvoid_count(pl), 2);
  EntRecord line;
  ent_init(line, kEntLine);
  EXPECT_TRUE(Bounds(line).empty());
}

TEST_F(PolylineVoidsTest, VoidRecordAndStoredLayout) {
  const lgl_addr a = AddVoid(10, 20);
  EntRecord v = Read(a);
  EXPECT_EQ(Copy(v.kind), kEntPolyline);
  EXPECT_EQ(Copy(v.color), 33);
  EXPECT_TRUE(eq_lgl_addr(v.layer, lgl_addr{4, 64}));
  EXPECT_EQ(Copy(v.pline.closed), 1);
  EXPECT_EQ(Copy(v.pline.z1), 2.0);
  EXPECT_EQ(Copy(v.pline.z2), 8.0);
  EXPECT_EQ(Copy(v.winltype), 1);
  EXPECT_EQ(Copy(v.factor), 8.0);
  EXPECT_EQ(Copy(v.pline.hasvoids), 0);
  EXPECT_EQ(blk_count(&space, a), 3);
  EXPECT_EQ(polyvert_countin(&space, v.pline.vfirst), 4);

  // A void written with voids of its own stores bit 1 and reads back with
  // hasvoids set.
  v.pline.voidfirst = lgl_addr{3, 64};
  v.pline.voidlast = lgl_addr{3, 128};
  v.pline.plflag2 = 1;
  v.grpno = 77;
  ASSERT_TRUE(plvoid_update(v));
  const uint8_t* b3 = Block(Link(Link(a)));
  EXPECT_EQ(b3[24], 1 | 2 | 4);
  lgl_addr vf;
  std::memcpy(&vf, b3 + 8, 8);
  EXPECT_TRUE(eq_lgl_addr(vf, v.pline.vfirst));
  double z2;
  std::memcpy(&z2, b3 + 40, 8);
  EXPECT_EQ(z2, 8.0);
  int32_t grpno;
  std::memcpy(&grpno, Block(Link(a)) + 56, 4);
  EXPECT_EQ(grpno, 77);
  v = Read(a);
  EXPECT_EQ(Copy(v.pline.hasvoids), 1);
  EXPECT_EQ(Copy(v.pline.plflag2), 1);
  EXPECT_TRUE(eq_lgl_addr(v.pline.voidlast, lgl_addr{3, 128}));

  // Nil, a vertex block and a free block do not read as voids; the raising
  // form raises 738.
  EXPECT_FALSE(plvoid_get(v, lgl_addr{-1, 0}));
  EXPECT_FALSE(plvoid_get(v, pl.pline.vfirst));
  EXPECT_FALSE(plvoid_get(v, lgl_addr{a.page, 64 * 120}));
  try {
    plvoid_read_or_raise(v, lgl_addr{-1, 0}, &space);
    ADD_FAILURE();
  } catch (const EKorvaneInvalidOperation& e) {
    EXPECT_EQ(e.Code(), kDbErrVoidRead);
  }
}

TEST_F(PolylineVoidsTest, DeletingReleasesVerticesAndAttributes) {
  const int32_t before = space.usedTotal;
  const lgl_addr a = AddVoid(10, 20), b = AddVoid(40, 5), c = AddVoid(60, 5);
  EntRecord v = Read(c);
  AtrRecord atr;
  atr_init(atr, kAtrInteger);
  SetAtrName(atr, "TAG");
  lgl_addr af = v.atrfirst, al = v.atrlast;
  ASSERT_TRUE(atr_linkto(atr, &space, af, al));
  v.atrfirst = af;
  v.atrlast = al;
  ASSERT_TRUE(plvoid_update(v));

  // Deleting the last of three: the owner's last is the second, whose next
  // link is cleared.
  v = Read(c);
  EXPECT_TRUE(plvoid_del(pl, v));
  EXPECT_TRUE(eq_lgl_addr(pl.pline.voidlast, b));
  EXPECT_TRUE(isnil(Read(b).next));
  EXPECT_TRUE(eq_lgl_addr(pl.pline.voidfirst, a));
  EXPECT_EQ(space.usedTotal, before + 2 * 7);  // void, its 4 vertices and its attribute gone

  EXPECT_FALSE(plvoid_delall(pl));
  EXPECT_TRUE(isnil(pl.pline.voidfirst));
  EXPECT_TRUE(isnil(pl.pline.voidlast));
  EXPECT_EQ(space.usedTotal, before);
  EXPECT_EQ(Bounds(pl), (std::vector<double>{0}));
}

TEST_F(PolylineVoidsTest, CopyAllCopiesVoidsWithTheirVertices) {
  AddVoid(10, 20);
  const lgl_addr b = AddVoid(50, 10);
  EntRecord v = Read(b);
  AtrRecord atr;
  atr_init(atr, kAtrReal);
  SetAtrName(atr, "DEPTH");
  atr.value.realVal = 1.5;
  lgl_addr af = v.atrfirst, al = v.atrlast;
  ASSERT_TRUE(atr_linkto(atr, &space, af, al));
  v.atrfirst = af;
  v.atrlast = al;
  ASSERT_TRUE(plvoid_update(v));

  TKVMemoryStream otherStream;
  TKVAddrSpace other;
  ASSERT_TRUE(addrSpcCreate("plvother", &other, &otherStream));
  EntRecord target = pl;
  target.space = AddrSpaceIdOf(&other);
  target.pline.vfirst = NilAddr();
  target.pline.vlast = NilAddr();
  lgl_addr tf, tl;
  setnil(tf);
  setnil(tl);
  ASSERT_TRUE(plvoid_copyall(pl.pline.voidfirst, tf, target.addr, tl, &other, &space));
  target.pline.voidfirst = tf;
  target.pline.voidlast = tl;
  EXPECT_EQ(Bounds(target), (std::vector<double>{-1, 10, 50}));
  EntRecord copy;
  ASSERT_TRUE(plvoid_read(copy, tl, &other));
  EXPECT_EQ(polyvert_countin(&other, copy.pline.vfirst), 4);
  ASSERT_TRUE(atr_findin(&other, copy.atrfirst, "DEPTH", atr));
  EXPECT_EQ(Copy(atr.value.realVal), 1.5);
  addrSpcClose(&other, false, false);
}

// Void links that loop end the boundary walk: each void must link back to
// the one before it.
TEST_F(PolylineVoidsTest, LoopingVoidChainsEnd) {
  const lgl_addr a = AddVoid(10, 20), b = AddVoid(50, 10);
  std::memcpy(Block(b) + 8, &a, 8);  // b -> a
  EXPECT_EQ(Bounds(pl), (std::vector<double>{0, 10, 50}));
  EXPECT_EQ(plvoid_count(pl), 2);
  std::memcpy(Block(a) + 16, &b, 8);  // and a <- b: a consistent ring
  EXPECT_EQ(Bounds(pl), (std::vector<double>{0}));
  const lgl_addr nil{-1, 0};
  std::memcpy(Block(a) + 16, &nil, 8);
  std::memcpy(Block(a) + 8, &a, 8);  // a -> a
  EXPECT_EQ(Bounds(pl), (std::vector<double>{0, 10}));
}

TEST_F(PolylineVoidsTest, BakeMatrixReachesTheVoids) {
  AddVoid(10, 20);
  mat4 m;
  settran(m, 5, 7, 0);
  pl.matrix = m;
  pline_bakematrix(pl);
  EXPECT_EQ(Bounds(pl), (std::vector<double>{5, 15}));
}

}  // namespace
}  // namespace krvn
