// The database pieces reach each other through service tables that each
// owner fills at start-up and again after a reset. These cases go through
// the public operations only, without installing anything themselves.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "geometry/matrix.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class ServiceWiringTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    ASSERT_TRUE(addrSpcCreate("wiretest", &space, &stream));
    Open();
  }
  void TearDown() override {
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, false);
    KrvnTest::TearDown();
  }
  void Open() {
    SetActiveAddrSpace(&space);
    ASSERT_EQ(lyr_new(l1), 0);
    ASSERT_EQ(lyr_new(l2), 0);
    SetSavevarCurrentLayer(l1.addr);
  }

  void AddVerts(lgl_addr& f, lgl_addr& l, const std::vector<point>& pts) {
    for (const point& p : pts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = p;
      ASSERT_TRUE(polyvert_add(v, f, l));
    }
  }
  EntRecord AddPolyline(lgl_addr layer, const std::vector<point>& pts) {
    EntRecord e;
    ent_init(e, kEntPolyline);
    lgl_addr f, l;
    setnil(f);
    setnil(l);
    AddVerts(f, l, pts);
    e.pline.vfirst = f;
    e.pline.vlast = l;
    e.pline.closed = 1;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer));
    return e;
  }
  EntRecord Get(lgl_addr a) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, a, false));
    return e;
  }

  TKVAddrSpace space;
  TKVMemoryStream stream;
  LyrRecord l1, l2;
};

TEST_F(ServiceWiringTest, DeletingPolylinesAndPolygonsReleasesEveryBlockTheyOwn) {
  const int32_t before = space.usedTotal;

  // A polyline with a void, each with its own vertex chain.
  EntRecord pl = AddPolyline(l1.addr, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
  EntRecord hole;
  std::memset(&hole, 0, sizeof hole);
  ASSERT_TRUE(plvoid_add(pl, hole));
  lgl_addr f = hole.pline.vfirst, l = hole.pline.vlast;
  AddVerts(f, l, {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}});
  hole.pline.vfirst = f;
  hole.pline.vlast = l;
  ASSERT_TRUE(plvoid_update(hole));
  // Adding the void stored its owner.
  EXPECT_TRUE(eq_lgl_addr(Get(pl.addr).pline.voidfirst, hole.addr));

  // A polygon with a void.
  EntRecord poly;
  ent_init(poly, kEntPolygon);
  poly.poly.nverts = 3;
  poly.poly.verts[0] = {0, 0, 0};
  poly.poly.verts[1] = {50, 0, 0};
  poly.poly.verts[2] = {0, 50, 0};
  ASSERT_TRUE(ent_add(poly));
  EntRecord pv;
  void_init(poly, pv);
  pv.poly.nverts = 3;
  pv.poly.verts[0] = {5, 5, 0};
  pv.poly.verts[1] = {10, 5, 0};
  pv.poly.verts[2] = {5, 10, 0};
  ASSERT_TRUE(void_add(poly, pv));
  EXPECT_TRUE(eq_lgl_addr(Get(poly.addr).poly.voidfirst, pv.addr));
  EXPECT_GT(space.usedTotal, before);

  pl = Get(pl.addr);
  ASSERT_TRUE(ent_del(pl));
  poly = Get(poly.addr);
  ASSERT_TRUE(ent_del(poly));
  EXPECT_EQ(space.usedTotal, before);
}

TEST_F(ServiceWiringTest, VertexDedupWalksThePolylinesOfEveryLayer) {
  const EntRecord a = AddPolyline(l1.addr, {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  const EntRecord b = AddPolyline(l2.addr, {{5, 5, 0}, {5, 5, 0}, {9, 5, 0}, {9, 9, 0}, {5, 5, 0}});
  polyvert_dedup();
  EXPECT_EQ(polyvert_count(Get(a.addr).pline.vfirst), 3);
  // The closing duplicate goes too; the stored record names its new anchors.
  const EntRecord bb = Get(b.addr);
  EXPECT_EQ(polyvert_count(bb.pline.vfirst), 3);
  EXPECT_EQ(polyvert_readchain(&space, bb.pline.vfirst).back().addr.offset, bb.pline.vlast.offset);
}

TEST_F(ServiceWiringTest, TranslatedPolylineIsBakedIntoItsVerticesWhenWritten) {
  EntRecord pl = AddPolyline(l1.addr, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  settran(pl.matrix, 100, 50, 0);
  ASSERT_TRUE(ent_update(pl));
  const EntRecord stored = Get(pl.addr);
  const std::vector<PvertRecord> c = polyvert_readchain(&space, stored.pline.vfirst);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_DOUBLE_EQ(c[1].pnt.x, 110);
  EXPECT_DOUBLE_EQ(c[1].pnt.y, 50);
  EXPECT_DOUBLE_EQ(stored.matrix.m[3][0], 0);
  EXPECT_DOUBLE_EQ(stored.matrix.m[0][0], 1);
}

TEST_F(ServiceWiringTest, AddingEntitiesKeepsTheLayerExtents) {
  AddPolyline(l1.addr, {{-4, 2, 0}, {7, 3, 0}, {1, 9, 0}});
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = {20, -1, 0};
  line.line.p2 = {21, 0, 0};
  ASSERT_TRUE(ent_add(line));
  LyrRecord r;
  ASSERT_TRUE(lyr_get(l1.addr, r));
  EXPECT_DOUBLE_EQ(r.extmin.x, -4);
  EXPECT_DOUBLE_EQ(r.extmin.y, -1);
  EXPECT_DOUBLE_EQ(r.extmax.x, 21);
  EXPECT_DOUBLE_EQ(r.extmax.y, 9);
}

// A space whose working file is open for reading only (an external
// reference, a symbol file) keeps its group ends as they are.
TEST_F(ServiceWiringTest, GroupEndsOfAReadOnlySpaceAreNotWritten) {
  TKVAddrSpace file;
  ASSERT_TRUE(addrSpcCreate(programDir() + "ro.tmp", &file, nullptr));
  SetActiveAddrSpace(&file);
  LyrRecord lyr;
  ASSERT_EQ(lyr_new(lyr), 0);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = {1, 1, 0};
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, lyr.addr));
  addrSpcFlush(&file);

  const int saved = ::dup(file.fileHandle);
  const int ro = ::open(nativePath("ro.tmp").c_str(), O_RDONLY);
  ASSERT_GE(ro, 0);
  ASSERT_GE(::dup2(ro, file.fileHandle), 0);
  ::close(ro);
  const bool was = ent_isgrpend(&file, e.addr);
  ent_setgrpendin(&file, e.addr, !was);
  EXPECT_EQ(ent_isgrpend(&file, e.addr), was);
  ::dup2(saved, file.fileHandle);
  ::close(saved);

  // Writable again: the same call changes it.
  ent_setgrpendin(&file, e.addr, !was);
  EXPECT_EQ(ent_isgrpend(&file, e.addr), !was);
  SetActiveAddrSpace(&space);
  addrSpcClose(&file, false, false);
}

}  // namespace
}  // namespace krvn
