#include "database/entity_copy.h"

#include <cstring>
#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::P;

struct Vert {
  point p;
  double bulge;
};

class EntityCopyTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
    ASSERT_TRUE(addrSpcCreate("symbols", &symbols, &symbolStream));
  }
  void TearDown() override {
    addrSpcClose(&symbols, false, false);
    DrawingTest::TearDown();
  }

  void AddVerts(TKVAddrSpace* s, lgl_addr& f, lgl_addr& l, const std::vector<Vert>& vs) {
    for (const Vert& x : vs) {
      PvertRecord v;
      polyvert_initin(s, v);
      v.pnt = x.p;
      v.bulge = x.bulge;
      v.shape = x.bulge != 0.0 ? kPvertArc : kPvertStraight;
      ASSERT_TRUE(polyvert_addin(v, f, l, s));
    }
  }
  // Points and bulges of every boundary: the outline, then each void.
  std::vector<std::vector<Vert>> Bounds(const EntRecord& e) {
    std::vector<std::vector<Vert>> out;
    bool firstCall = true;
    lgl_addr cur = NilAddr(), lastVert, firstVert;
    while (out.size() < 10 && pline_nextbound(firstCall, e, cur, lastVert, firstVert)) {
      std::vector<Vert> b;
      for (const PvertRecord& v : polyvert_readchain(AddrSpaceFromId(e.space), firstVert))
        b.push_back({v.pnt, v.bulge});
      out.push_back(b);
    }
    return out;
  }

  EntRecord ReadEntityIn(const EntRecord& e) {
    EntRecord r;
    EXPECT_TRUE(ent_getin(r, AddrSpaceFromId(e.space), e.addr, false));
    return r;
  }

  lgl_addr layer;
  TKVMemoryStream symbolStream;
  TKVAddrSpace symbols;
};

TEST_F(EntityCopyTest, PolylineWithBulgeAndVoidCopiedIntoASymbolSpaceAndBackKeepsAll) {
  const std::vector<Vert> outline = {{P(0, 0), 0.0}, {P(10, 0), 0.4142}, {P(10, 10), 0.0}, {P(0, 10), 0.0}};
  const std::vector<Vert> hole = {{P(2, 2), 0.0}, {P(4, 2), -1.0}, {P(4, 4), 0.0}};
  EntRecord pl;
  ent_init(pl, kEntPolyline);
  pl.pline.closed = 1;
  lgl_addr f = NilAddr(), l = NilAddr();
  AddVerts(&space, f, l, outline);
  pl.pline.vfirst = f;
  pl.pline.vlast = l;
  AddEntity(pl, layer);
  EntRecord v;
  std::memset(&v, 0, sizeof v);
  ASSERT_TRUE(plvoid_add(pl, v));
  lgl_addr vf = v.pline.vfirst, vl = v.pline.vlast;
  AddVerts(&space, vf, vl, hole);
  v.pline.vfirst = vf;
  v.pline.vlast = vl;
  ASSERT_TRUE(plvoid_update(v));
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, "TAG");
  a.value.intVal = 7;
  ASSERT_TRUE(atr_add2ent(a, pl));
  pl = ReadEntity(pl.addr);
  const std::vector<std::vector<Vert>> want = Bounds(pl);
  ASSERT_EQ(want.size(), 2u);

  LyrRecord symLayer;
  ASSERT_EQ(lyr_newin(symLayer, &symbols), 0);
  EntRecord inSymbol;
  ASSERT_TRUE(ent_copyto(&symbols, pl, inSymbol, false, false, true, symLayer));
  WriteLayerRecord(symLayer, false);
  EXPECT_EQ(Copy(inSymbol.space), AddrSpaceIdOf(&symbols));

  LyrRecord back = ReadLayer(layer);
  EntRecord copy;
  ASSERT_TRUE(ent_copyto(&space, inSymbol, copy, false, false, true, back));
  WriteLayerRecord(back, false);

  for (const EntRecord* e : {&inSymbol, &copy}) {
    const std::vector<std::vector<Vert>> got = Bounds(ReadEntityIn(*e));
    ASSERT_EQ(got.size(), want.size());
    for (size_t b = 0; b < want.size(); ++b) {
      ASSERT_EQ(got[b].size(), want[b].size());
      for (size_t i = 0; i < want[b].size(); ++i) {
        EXPECT_POINT_NEAR(got[b][i].p, want[b][i].p, 0.0);
        EXPECT_EQ(got[b][i].bulge, want[b][i].bulge);
      }
    }
    AtrRecord tag;
    ASSERT_TRUE(atr_findin(AddrSpaceFromId(e->space), e->atrfirst, "TAG", tag));
    EXPECT_EQ(Copy(tag.value.intVal), 7);
  }
  // The copy owns its records: the source's are still its own and in place.
  EXPECT_FALSE(eq_lgl_addr(copy.pline.vfirst, pl.pline.vfirst));
  EXPECT_EQ(Bounds(ReadEntity(pl.addr)).size(), 2u);
  EXPECT_EQ(Copy(ReadLayer(layer).entcount), 2);
}

TEST_F(EntityCopyTest, CopyCarriesSelectionSetsZeroToSevenOnly) {
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = P(1, 0, 0);
  AddEntity(line, layer);
  line = ReadEntity(line.addr);
  line.ssbits = (1 << 3) | (1 << 9);
  EntRecord copy;
  ASSERT_TRUE(ent_copy(line, copy, true, true));
  const EntRecord stored = ReadEntity(copy.addr);
  EXPECT_EQ(stored.ssbits & (1 << 3), 1 << 3);
  EXPECT_EQ(stored.ssbits & (1 << 9), 0);
  EXPECT_FALSE(eq_lgl_addr(copy.addr, line.addr));
}

TEST_F(EntityCopyTest, CopyOntoALockedLayerFails) {
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = P(1, 0, 0);
  AddEntity(line, layer);
  lyr_lock(layer, true);
  EntRecord copy;
  EXPECT_FALSE(ent_copy(line, copy, true, false));
  EXPECT_EQ(Copy(ReadLayer(layer).entcount), 1);
}

TEST_F(EntityCopyTest, ThinEntriesAreFoundByName) {
  using TranOk = bool (*)(int32_t);
  using Move = bool (*)(EntRecord&, point);
  ASSERT_NE(FindExportAs<TranOk>("ent_tranok"), nullptr);
  EXPECT_TRUE(FindExportAs<TranOk>("ent_tranok")(kEntSymbol));
  EXPECT_FALSE(FindExportAs<TranOk>("ent_tranok")(kEntArc));
  for (const char* name : {"ent_copy", "ent_move", "ent_rotate", "ent_enlarge", "ent_tran"})
    EXPECT_NE(FindExport(name), nullptr) << name;
  EXPECT_EQ(FindExport("strcat"), nullptr);

  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = P(1, 0, 0);
  ASSERT_TRUE(FindExportAs<Move>("ent_move")(line, P(0, 5, 0)));
  EXPECT_POINT_NEAR(Copy(line.line.p2), P(1, 5, 0), 0.0);
}

}  // namespace
}  // namespace krvn
