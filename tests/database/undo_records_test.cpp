#include "database/undo_records.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/undo_records_layers.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// The header and the kind's data part of an entity record as bytes, its own
// address cleared: a record that came back at a new address compares equal
// to the one that was deleted. (The reader leaves the bytes past the kind's
// part as they were.)
std::vector<uint8_t> BytesBesideAddr(EntRecord e) {
  e.addr = NilAddr();
  const auto* p = reinterpret_cast<const uint8_t*>(&e);
  return std::vector<uint8_t>(p, p + kEntHeaderSize + static_cast<size_t>(EntityInfo().DataSize(e.kind)));
}

class UndoRecordsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ASSERT_EQ(lyr_new(l1), 0);
    ASSERT_EQ(lyr_new(l2), 0);
    SetSavevarCurrentLayer(l1.addr);
    buf = &UseUndo();
    buf->AddStop();  // recording starts with the first stop request
  }

  void Stop() { UndoSetStopPoint(buf); }

  lgl_addr AddLine(lgl_addr layer, double x) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x, 0.0, 0.0};
    e.line.p2 = point{x + 10.0, 5.0, 0.0};
    e.color = 3;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer));
    return e.addr;
  }
  LyrRecord Layer(lgl_addr a) {
    LyrRecord r;
    EXPECT_TRUE(ReadLayerRecord(&space, a, r));
    return r;
  }
  // The layer's entities in chain order.
  std::vector<lgl_addr> Chain(lgl_addr layer) {
    std::vector<lgl_addr> out;
    EntRecord e;
    for (lgl_addr a = Layer(layer).entfirst; !isnil(a) && out.size() < 100; a = e.next) {
      if (!ent_get(e, a, false)) break;
      out.push_back(a);
    }
    return out;
  }
  int CountClass(const std::string& name) const {
    int n = 0;
    for (int32_t i = 0; i < buf->Count(); ++i) n += name == buf->At(i)->ClassName();
    return n;
  }

  LyrRecord l1, l2;
  TKVUndoBuf* buf = nullptr;
};

TEST_F(UndoRecordsTest, AddedLineGoesOnUndoAndReturnsWithTheSameBytesOnRedo) {
  const lgl_addr a = AddLine(l1.addr, 1.0);
  const EntRecord before = ReadEntity(a);
  Stop();
  ASSERT_EQ(CountClass("TKVUndoRecAddEnt"), 1);

  buf->UndoStep();
  EXPECT_TRUE(Chain(l1.addr).empty());
  EXPECT_EQ(Copy(Layer(l1.addr).entcount), 0);

  buf->RedoStep();
  const std::vector<lgl_addr> chain = Chain(l1.addr);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(BytesBesideAddr(ReadEntity(chain[0])), BytesBesideAddr(before));
  EXPECT_TRUE(eq_lgl_addr(buf->MapAddr(a), chain[0]));
}

TEST_F(UndoRecordsTest, DeletedLineComesBackAtItsPlaceAndRedoDeletesItThroughTheLog) {
  const lgl_addr a = AddLine(l1.addr, 1.0);
  const lgl_addr b = AddLine(l1.addr, 2.0);
  const lgl_addr c = AddLine(l1.addr, 3.0);
  ent_setgrpendin(&space, b, true);
  EntRecord member = ReadEntity(b);
  ASSERT_TRUE(ssAdd(2, member));
  Stop();
  const EntRecord before = ReadEntity(b);
  EntRecord del = before;
  ASSERT_TRUE(ent_del(del));
  Stop();
  ASSERT_EQ(Chain(l1.addr).size(), 2u);

  buf->UndoStep();
  std::vector<lgl_addr> chain = Chain(l1.addr);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_TRUE(eq_lgl_addr(chain[0], a));
  EXPECT_TRUE(eq_lgl_addr(chain[2], c));
  const lgl_addr back = chain[1];
  EXPECT_TRUE(eq_lgl_addr(buf->MapAddr(b), back));
  // Same bytes apart from the address and the links that now name it.
  EntRecord now = ReadEntity(back);
  EXPECT_EQ(now.grpend, 1);
  EXPECT_EQ(now.ssbits, before.ssbits);
  EXPECT_EQ(BytesBesideAddr(now), BytesBesideAddr(before));
  EXPECT_EQ(Copy(Layer(l1.addr).entcount), 3);

  buf->RedoStep();
  chain = Chain(l1.addr);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_TRUE(eq_lgl_addr(chain[0], a));
  EXPECT_TRUE(eq_lgl_addr(chain[1], c));

  // Once more: a new change maps the first address to the newest one.
  buf->UndoStep();
  chain = Chain(l1.addr);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_TRUE(eq_lgl_addr(buf->MapAddr(b), chain[1]));
}

TEST_F(UndoRecordsTest, ColourChangeIsAHeaderChangeAndUndoesExactly) {
  const lgl_addr a = AddLine(l1.addr, 1.0);
  Stop();
  const EntRecord before = ReadEntity(a);
  EntRecord e = before;
  e.color = 7;
  ASSERT_TRUE(ent_update(e));
  const EntRecord after = ReadEntity(a);
  Stop();
  EXPECT_EQ(CountClass("TKVUndoRecChangeEntHdr"), 1);
  EXPECT_EQ(CountClass("TKVUndoRecChangeEnt"), 0);

  buf->UndoStep();
  EXPECT_EQ(BytesBesideAddr(ReadEntity(a)), BytesBesideAddr(before));
  buf->RedoStep();
  EXPECT_EQ(BytesBesideAddr(ReadEntity(a)), BytesBesideAddr(after));
}

TEST_F(UndoRecordsTest, GeometryChangeRecordsBodyAndUndoesExactly) {
  const lgl_addr a = AddLine(l1.addr, 1.0);
  Stop();
  const EntRecord before = ReadEntity(a);
  EntRecord e = before;
  e.line.p2 = point{99.0, 42.0, 0.0};
  e.color = 9;
  ASSERT_TRUE(ent_update(e));
  const EntRecord after = ReadEntity(a);
  Stop();
  ASSERT_EQ(CountClass("TKVUndoRecChangeEnt"), 1);
  for (int32_t i = 0; i < buf->Count(); ++i) {
    if (std::string(buf->At(i)->ClassName()) != "TKVUndoRecChangeEnt") continue;
    const std::string d = buf->At(i)->Describe();
    EXPECT_NE(d.find("Change Entity"), std::string::npos);
    EXPECT_NE(d.find("Header Geometry "), std::string::npos) << d;
  }

  buf->UndoStep();
  EXPECT_EQ(BytesBesideAddr(ReadEntity(a)), BytesBesideAddr(before));
  buf->RedoStep();
  EXPECT_EQ(BytesBesideAddr(ReadEntity(a)), BytesBesideAddr(after));
  buf->UndoStep();
  EXPECT_EQ(BytesBesideAddr(ReadEntity(a)), BytesBesideAddr(before));
}

TEST_F(UndoRecordsTest, TextChangeUndoesExactly) {
  EntRecord t;
  ent_init(t, kEntText);
  t.text.p1 = point{5, 5, 0};
  t.text.size = 96.0;
  t.text.text.set("first text");
  ASSERT_TRUE(ent_add2lyr(t, StateRec.props, l1.addr));
  Stop();
  const EntRecord before = ReadEntity(t.addr);
  EntRecord e = before;
  e.text.text.set("second");
  ASSERT_TRUE(ent_update(e));
  const EntRecord after = ReadEntity(t.addr);
  Stop();
  ASSERT_EQ(CountClass("TKVUndoRecChangeEnt"), 1);

  buf->UndoStep();
  EXPECT_EQ(ReadEntity(t.addr).text.text.str(), "first text");
  EXPECT_EQ(BytesBesideAddr(ReadEntity(t.addr)), BytesBesideAddr(before));
  buf->RedoStep();
  EXPECT_EQ(BytesBesideAddr(ReadEntity(t.addr)), BytesBesideAddr(after));
}

TEST_F(UndoRecordsTest, WritingBackUnchangedRecordsNothing) {
  const lgl_addr a = AddLine(l1.addr, 1.0);
  Stop();
  const int32_t count = buf->Count();
  EntRecord e = ReadEntity(a);
  EXPECT_FALSE(buf->EntChanged(e));
  EXPECT_FALSE(buf->EntHdrChanged(e));
  EXPECT_EQ(buf->Count(), count);
}

TEST_F(UndoRecordsTest, ThreeLinesInOneTransactionUndoAndRedoAsOneStep) {
  ASSERT_TRUE(UndoStartTransaction());
  EXPECT_FALSE(UndoStartTransaction());
  AddLine(l1.addr, 1.0);
  Stop();
  AddLine(l1.addr, 2.0);
  Stop();
  AddLine(l1.addr, 3.0);
  Stop();
  UndoEndTransaction();
  ASSERT_EQ(Chain(l1.addr).size(), 3u);

  buf->UndoStep();
  EXPECT_TRUE(Chain(l1.addr).empty());
  buf->RedoStep();
  const std::vector<lgl_addr> chain = Chain(l1.addr);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_DOUBLE_EQ(ReadEntity(chain[0]).line.p1.x, 1.0);
  EXPECT_DOUBLE_EQ(ReadEntity(chain[2]).line.p1.x, 3.0);
}

TEST_F(UndoRecordsTest, UndoOfADeletionWhoseLayerIsGoneUsesTheCurrentLayer) {
  const lgl_addr a = AddLine(l1.addr, 1.0);
  Stop();
  EntRecord e = ReadEntity(a);
  // The image names a layer that is no layer any more.
  EntRecord img = e;
  img.layer = lgl_addr{-1, 0};
  TKVUndoRecDelEnt rec(buf, img);
  buf->recordingOn = false;
  ASSERT_TRUE(ent_del(e));
  SetSavevarCurrentLayer(l2.addr);
  rec.Apply(false);
  buf->recordingOn = true;
  EXPECT_TRUE(Chain(l1.addr).empty());
  ASSERT_EQ(Chain(l2.addr).size(), 1u);
  EXPECT_TRUE(eq_lgl_addr(ReadEntity(Chain(l2.addr)[0]).layer, l2.addr));
}

TEST_F(UndoRecordsTest, LayerChangeOfAnEntityUndoesToItsOldPlace) {
  const lgl_addr a = AddLine(l1.addr, 1.0);
  const lgl_addr b = AddLine(l1.addr, 2.0);
  AddLine(l1.addr, 3.0);
  Stop();
  EntRecord e = ReadEntity(a);
  ASSERT_TRUE(ent_movelyr(e, l2.addr));
  Stop();
  ASSERT_EQ(Chain(l2.addr).size(), 1u);

  buf->UndoStep();
  std::vector<lgl_addr> chain = Chain(l1.addr);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_TRUE(eq_lgl_addr(chain[0], a));
  EXPECT_TRUE(eq_lgl_addr(chain[1], b));
  EXPECT_TRUE(Chain(l2.addr).empty());
  buf->RedoStep();
  EXPECT_EQ(Chain(l1.addr).size(), 2u);
  EXPECT_EQ(Chain(l2.addr).size(), 1u);
}

TEST_F(UndoRecordsTest, RepositionMovesAnEntityBehindAnotherAndKeepsTheAnchors) {
  const lgl_addr a = AddLine(l1.addr, 1.0);
  const lgl_addr b = AddLine(l1.addr, 2.0);
  const lgl_addr c = AddLine(l1.addr, 3.0);
  const lgl_addr nil{-1, 0};
  auto order = [&](std::vector<lgl_addr> want) {
    const std::vector<lgl_addr> got = Chain(l1.addr);
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (!eq_lgl_addr(got[i], want[i])) return false;
    EntRecord last;
    return ent_get(last, Layer(l1.addr).entlast, false) && eq_lgl_addr(last.addr, want.back()) && isnil(last.next);
  };
  buf->recordingOn = false;
  UndoRepositionAfter(0, nil, c);
  EXPECT_TRUE(order({c, a, b}));
  UndoRepositionAfter(0, a, c);
  EXPECT_TRUE(order({a, c, b}));
  UndoRepositionAfter(0, b, a);
  EXPECT_TRUE(order({c, b, a}));
  // Refused: itself, a void record, an entity of another layer.
  UndoRepositionAfter(0, a, a);
  UndoRepositionAfter(1, nil, a);
  const lgl_addr other = AddLine(l2.addr, 9.0);
  UndoRepositionAfter(0, other, b);
  EXPECT_TRUE(order({c, b, a}));
  buf->recordingOn = true;
}

TEST_F(UndoRecordsTest, AddedPolygonVoidIsRemovedFromItsParentOnUndo) {
  EntRecord p;
  ent_init(p, kEntPolygon);
  p.poly.nverts = 4;
  p.poly.verts[0] = point{0, 0, 0};
  p.poly.verts[1] = point{100, 0, 0};
  p.poly.verts[2] = point{100, 100, 0};
  p.poly.verts[3] = point{0, 100, 0};
  ASSERT_TRUE(ent_add2lyr(p, StateRec.props, l1.addr));
  Stop();
  EntRecord v;
  void_init(p, v);
  v.poly.nverts = 3;
  v.poly.verts[0] = point{10, 10, 0};
  v.poly.verts[1] = point{20, 10, 0};
  v.poly.verts[2] = point{20, 20, 0};
  ASSERT_TRUE(void_add(p, v));
  Stop();
  ASSERT_EQ(void_count(ReadEntity(p.addr)), 1);
  ASSERT_EQ(CountClass("TKVUndoRecAddVoid"), 1);

  buf->UndoStep();
  EntRecord now = ReadEntity(p.addr);
  EXPECT_EQ(void_count(now), 0);
  EXPECT_TRUE(isnil(now.poly.voidfirst));
  buf->RedoStep();
  now = ReadEntity(p.addr);
  ASSERT_EQ(void_count(now), 1);
  EntRecord back;
  ASSERT_TRUE(void_get(back, now.poly.voidfirst));
  EXPECT_EQ(Copy(back.poly.nverts), 3);
  EXPECT_DOUBLE_EQ(Copy(back.poly.verts[2].y), 20.0);
}

TEST_F(UndoRecordsTest, FirstVertexDeletedFromAPolylineComesBackAsItsFirst) {
  lgl_addr first, last;
  setnil(first);
  setnil(last);
  buf->recordingOn = false;
  for (double x : {0.0, 50.0, 100.0}) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = point{x, x, 0};
    ASSERT_TRUE(polyvert_add(v, first, last));
  }
  EntRecord p;
  ent_init(p, kEntPolyline);
  p.pline.vfirst = first;
  p.pline.vlast = last;
  ASSERT_TRUE(ent_add2lyr(p, StateRec.props, l1.addr));
  buf->recordingOn = true;
  Stop();

  // The vertex goes (its record offered as its recorder offers it), then
  // the polyline is written with its new first vertex.
  PvertRecord v0;
  ASSERT_TRUE(polyvert_get(v0, first, first));
  ASSERT_TRUE(buf->Offer(std::make_unique<TKVUndoRecDelPvert>(buf, v0)));
  buf->recordingOn = false;
  ASSERT_TRUE(polyvert_del(v0, first, last));
  buf->recordingOn = true;
  EntRecord e = ReadEntity(p.addr);
  e.pline.vfirst = first;
  ASSERT_TRUE(ent_update(e));
  Stop();
  ASSERT_EQ(polyvert_count(ReadEntity(p.addr).pline.vfirst), 2);

  buf->UndoStep();
  const EntRecord back = ReadEntity(p.addr);
  const std::vector<PvertRecord> chain = polyvert_readchain(&space, back.pline.vfirst);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_DOUBLE_EQ(chain[0].pnt.x, 0.0);
  EXPECT_TRUE(eq_lgl_addr(buf->MapAddr(v0.addr), back.pline.vfirst));

  buf->RedoStep();
  EXPECT_EQ(polyvert_count(ReadEntity(p.addr).pline.vfirst), 2);
}

// ---- comparisons ------------------------------------------------------------------------

TEST(UndoRecordComparison, BytesBeyondUsedLengthsDoNotCount) {
  struct Case {
    const char* what;
    int32_t kind;
    void (*fill)(EntRecord& a, EntRecord& b);
    bool equal;
  };
  const Case cases[] = {
      {"text junk after string and font", kEntText,
       [](EntRecord& a, EntRecord& b) {
         a.text.text.set("abc");
         b.text.text.set("abc");
         b.text.text.chars[10] = 'x';
         a.text.font.set("romans");
         b.text.font.set("romans");
         b.text.font.chars[50] = 'y';
       },
       true},
      {"text strings differ", kEntText,
       [](EntRecord& a, EntRecord& b) {
         a.text.text.set("abc");
         b.text.text.set("abd");
       },
       false},
      {"curve slots past the count", kEntBezier,
       [](EntRecord& a, EntRecord& b) {
         a.curve.npts = b.curve.npts = 3;
         b.curve.pts[10].x = 5.0;
         b.curve.order = 7;
       },
       true},
      {"curve counts differ", kEntBezier, [](EntRecord& a, EntRecord& b) { a.curve.npts = 3, b.curve.npts = 4; },
       false},
      {"polygon vertices and edge flags past the count", kEntPolygon,
       [](EntRecord& a, EntRecord& b) {
         a.poly.nverts = b.poly.nverts = 3;
         b.poly.verts[200].y = 1.0;
         b.poly.edgeflags[255] = 1;
       },
       true},
      {"polygon vertex in use differs", kEntPolygon,
       [](EntRecord& a, EntRecord& b) {
         a.poly.nverts = b.poly.nverts = 3;
         b.poly.verts[2].y = 1.0;
       },
       false},
      {"spline points past the count", kEntSpline,
       [](EntRecord& a, EntRecord& b) {
         a.spline.npts = b.spline.npts = 2;
         b.spline.pts[255].z = 3.0;
       },
       true},
      {"xref index never counts", kEntXRef, [](EntRecord&, EntRecord& b) { b.xref.xrefidx = 4; }, true},
      {"line end differs", kEntLine, [](EntRecord&, EntRecord& b) { b.line.p2.x = 1.0; }, false},
  };
  for (const Case& c : cases) {
    EntRecord a, b;
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    a.kind = b.kind = static_cast<uint8_t>(c.kind);
    c.fill(a, b);
    EXPECT_EQ(UndoBodyEqual(a, b), c.equal) << c.what;
  }
  EntRecord a, b;
  std::memset(&a, 0, sizeof a);
  std::memset(&b, 0, sizeof b);
  a.kind = kEntLine;
  b.kind = kEntConstLine;
  EXPECT_FALSE(UndoBodyEqual(a, b)) << "kinds differ";
}

TEST(UndoRecordComparison, HeaderIgnoresGroupEndChainEndsAndUntrackedSets) {
  EntRecord a, b;
  std::memset(&a, 0, sizeof a);
  std::memset(&b, 0, sizeof b);
  a.kind = b.kind = kEntLine;
  b.grpend = 1;
  b.atrfirst = lgl_addr{3, 64};
  b.atrlast = lgl_addr{3, 128};
  b.ssbits = 1 << 9;
  b.work3[0] = 5;  // run-time bytes past the header part
  EXPECT_TRUE(UndoHeaderEqual(a, b, 255));
  EXPECT_FALSE(UndoHeaderEqual(a, b, 255 | (1 << 9)));
  b.ssbits = 0;
  b.color = 4;
  EXPECT_FALSE(UndoHeaderEqual(a, b, 255));
  EXPECT_EQ(EntityInfo().headerSize, 270);
  EXPECT_EQ(EntityInfo().DataSize(kEntPolygon), static_cast<int32_t>(kEntKindPartSize));
  EXPECT_EQ(EntityInfo().DataSize(kEntLine), 48);
  EXPECT_EQ(EntityInfo().DataSize(40), EntityInfo().DataSize(30));
}

TEST(UndoRecordComparison, ImageRestoreKeepsTheRecordsOwnLinks) {
  EntRecord src, dst;
  std::memset(&src, 0x11, sizeof src);
  std::memset(&dst, 0x22, sizeof dst);
  src.kind = dst.kind = kEntLine;
  src.atrfirst = src.atrlast = lgl_addr{-1, 0};
  TEntChangeData img(nullptr);
  img.Capture(src, kImageBoth, nullptr);
  const EntRecord keep = dst;
  lgl_addr next, prev;
  img.Restore(dst, kImageBoth, nullptr, &next, &prev);
  EXPECT_TRUE(eq_lgl_addr(dst.addr, keep.addr));
  EXPECT_TRUE(eq_lgl_addr(dst.next, keep.next));
  EXPECT_TRUE(eq_lgl_addr(dst.prev, keep.prev));
  EXPECT_TRUE(eq_lgl_addr(dst.atrfirst, keep.atrfirst));
  EXPECT_EQ(Copy(dst.grpno), keep.grpno);
  EXPECT_TRUE(eq_lgl_addr(prev, src.prev));
  EXPECT_EQ(Copy(dst.color), Copy(src.color));
  EXPECT_EQ(std::memcmp(&dst.line, &src.line, sizeof src.line), 0);
}

// ---- draw records ----------------------------------------------------------------------

TEST(UndoDrawRecords, EraseThenDrawCancelsOutDrawThenEraseStays) {
  EntRecord e;
  std::memset(&e, 0, sizeof e);
  e.kind = kEntLine;
  e.addr = lgl_addr{2, 64};
  TKVUndoRecDrawEnt draw(nullptr, e, 1, true);
  TKVUndoRecDrawEnt erase(nullptr, e, 0, true);
  TKVUndoRecDrawEnt draw2(nullptr, e, 1, false);
  EXPECT_EQ(erase.CheckAppend(&draw), kUndoAppend);
  EXPECT_EQ(draw.CheckAppend(&erase), kUndoCancelOut);
  EXPECT_EQ(draw2.CheckAppend(&draw), kUndoDrop);
  EntRecord other = e;
  other.addr = lgl_addr{2, 128};
  TKVUndoRecDrawEnt drawOther(nullptr, other, 1, true);
  EXPECT_EQ(drawOther.CheckAppend(&erase), kUndoAppend);
}

}  // namespace
}  // namespace krvn
