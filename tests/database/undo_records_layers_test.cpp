#include "database/undo_records_layers.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class UndoLayerRecordsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    for (LyrRecord* l : {&l1, &l2, &l3}) ASSERT_EQ(lyr_new(*l), 0);
    SetSavevarCurrentLayer(l1.addr);
    buf = &UseUndo();
    buf->AddStop();
  }

  void Stop() { UndoSetStopPoint(buf); }
  LyrRecord Layer(lgl_addr a) {
    LyrRecord r;
    EXPECT_TRUE(ReadLayerRecord(&space, a, r));
    return r;
  }
  std::vector<lgl_addr> LayerChain() {
    std::vector<lgl_addr> out;
    LyrRecord r;
    for (lgl_addr a = space.firstLayer; !isnil(a) && out.size() < 10; a = r.next) {
      if (!ReadLayerRecord(&space, a, r)) break;
      out.push_back(a);
    }
    return out;
  }
  static bool Same(const std::vector<lgl_addr>& a, const std::vector<lgl_addr>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!eq_lgl_addr(a[i], b[i])) return false;
    return true;
  }
  TKVUndoRecBase* Find(const std::string& cls) {
    for (int32_t i = buf->Count() - 1; i >= 0; --i)
      if (cls == buf->At(i)->ClassName()) return buf->At(i);
    return nullptr;
  }
  // Offers a record as the recorder of the write that follows does; the write
  // itself then runs unrecorded, so that each change is recorded once.
  void Record(std::unique_ptr<TKVUndoRecBase> rec) { ASSERT_TRUE(buf->Offer(std::move(rec))); }
  // Work done by hand in place of a database routine that records itself.
  template <typename F>
  void Unrecorded(F f) {
    buf->recordingOn = false;
    f();
    buf->recordingOn = true;
  }
  static AtrRecord StringAtr(const std::string& name, const std::string& value) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, name);
    SetAtrString(a, value);
    return a;
  }
  static std::vector<uint8_t> AtrBytesBesideAddr(AtrRecord a) {
    a.addr = NilAddr();
    const auto* p = reinterpret_cast<const uint8_t*>(&a);
    return std::vector<uint8_t>(p, p + sizeof a);
  }

  LyrRecord l1, l2, l3;
  TKVUndoBuf* buf = nullptr;
};

// ---- layers -------------------------------------------------------------------------------------

TEST_F(UndoLayerRecordsTest, RenameUndoesAndRedoesWithItsHistoryLine) {
  LyrRecord r = Layer(l2.addr);
  const std::string oldName = LyrName(r);
  SetLyrName(r, "WALLS");
  Record(std::make_unique<TKVUndoRecChangeLayer>(buf, r, Layer(l2.addr)));
  Unrecorded([&] { lyr_put(r); });
  const std::string newName = LyrName(Layer(l2.addr));
  Stop();
  TKVUndoRecBase* rec = Find("TKVUndoRecChangeLayer");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->Describe(), "Layer name changed from " + oldName + " to " + newName);
  // The name as set and the name read back are one name.
  TKVUndoRecChangeLayer again(buf, r, Layer(l2.addr));
  EXPECT_EQ(again.CheckAppend(nullptr), kUndoDrop);

  buf->UndoStep();
  EXPECT_EQ(LyrName(Layer(l2.addr)), oldName);
  buf->RedoStep();
  EXPECT_EQ(LyrName(Layer(l2.addr)), newName);
}

TEST_F(UndoLayerRecordsTest, OnFlagLockAndColourChangesUndoAndUnchangedRecordsNothing) {
  LyrRecord r = Layer(l2.addr);
  TKVUndoRecChangeLayer same(buf, r, r);
  EXPECT_EQ(same.CheckAppend(nullptr), kUndoDrop);

  const LyrRecord orig = Layer(l2.addr);
  r.on = 0;
  r.lock = 1;
  r.color = 12;
  Record(std::make_unique<TKVUndoRecChangeLayer>(buf, r, orig));
  Unrecorded([&] { lyr_put(r); });
  Stop();
  TKVUndoRecBase* rec = Find("TKVUndoRecChangeLayer");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->Describe(), "Layer " + LyrName(orig) + " turned off");
  buf->UndoStep();
  const LyrRecord back = Layer(l2.addr);
  EXPECT_EQ(Copy(back.on), Copy(orig.on));
  EXPECT_EQ(Copy(back.lock), Copy(orig.lock));
  EXPECT_EQ(Copy(back.color), Copy(orig.color));
}

TEST_F(UndoLayerRecordsTest, CreatedAndDestroyedLayerLeavesNothing) {
  TKVUndoRecInitLayer init(buf, l2);
  TKVUndoRecTermLayer term(buf, l2);
  TKVUndoRecTermLayer other(buf, l3);
  EXPECT_EQ(term.CheckAppend(&init), kUndoCancelOut);
  EXPECT_EQ(other.CheckAppend(&init), kUndoAppend);
  EXPECT_EQ(init.Describe().rfind("Create Layer ", 0), 0u);
}

TEST_F(UndoLayerRecordsTest, UnlinkedLayerGoesBackBetweenItsNeighboursOrAtTheEnd) {
  const std::vector<lgl_addr> full = {l1.addr, l2.addr, l3.addr};
  ASSERT_TRUE(Same(LayerChain(), full));

  TKVUndoRecDelLayerDB mid(buf, Layer(l2.addr));
  Unrecorded([&] {
    LyrRecord r = Layer(l2.addr);
    ASSERT_TRUE(UndoUnlinkLayer(r));
  });
  ASSERT_TRUE(Same(LayerChain(), {l1.addr, l3.addr}));
  Unrecorded([&] { mid.Apply(false); });
  EXPECT_TRUE(Same(LayerChain(), full));
  for (size_t i = 0; i < full.size(); ++i) EXPECT_EQ(Copy(Layer(full[i]).ordinal), static_cast<int32_t>(i));
  Unrecorded([&] { mid.Apply(true); });
  EXPECT_TRUE(Same(LayerChain(), {l1.addr, l3.addr}));
  Unrecorded([&] { mid.Apply(false); });

  TKVUndoRecDelLayerDB last(buf, Layer(l3.addr));
  Unrecorded([&] {
    LyrRecord r = Layer(l3.addr);
    ASSERT_TRUE(UndoUnlinkLayer(r));
  });
  ASSERT_TRUE(Same(LayerChain(), {l1.addr, l2.addr}));
  Unrecorded([&] { last.Apply(false); });
  EXPECT_TRUE(Same(LayerChain(), full));
  EXPECT_TRUE(eq_lgl_addr(space.lastLayer, l3.addr));
}

TEST_F(UndoLayerRecordsTest, LayerOrderIsRestored) {
  const std::vector<lgl_addr> full = {l1.addr, l2.addr, l3.addr};
  TKVUndoRecLayerArrange same(buf, full);
  EXPECT_EQ(same.CheckAppend(nullptr), kUndoDrop);
  TKVUndoRecLayerArrange strange(buf, {l1.addr, l2.addr});
  EXPECT_EQ(strange.CheckAppend(nullptr), kUndoDrop);

  TKVUndoRecLayerArrange rec(buf, {l3.addr, l1.addr, l2.addr});
  EXPECT_EQ(rec.CheckAppend(nullptr), kUndoAppend);
  Unrecorded([&] { rec.Apply(true); });
  EXPECT_TRUE(Same(LayerChain(), {l3.addr, l1.addr, l2.addr}));
  Unrecorded([&] { rec.Apply(false); });
  EXPECT_TRUE(Same(LayerChain(), full));
  // An order naming a layer twice would loop the chain: refused.
  EXPECT_FALSE(UndoRelinkLayers({l1.addr, l2.addr, l1.addr}));
  EXPECT_TRUE(Same(LayerChain(), full));
}

// ---- attributes ---------------------------------------------------------------------------------

TEST_F(UndoLayerRecordsTest, EntityAttributeAddedUndoesAndComesBackAtANewAddress) {
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{10, 0, 0};
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, l1.addr));
  Stop();
  AtrRecord a = StringAtr("PART", "bolt M8");
  Unrecorded([&] { ASSERT_TRUE(atr_add2ent(a, e)); });
  Record(std::make_unique<TKVUndoRecAddAttrib>(buf, a, kAtrOwnerEntity, e.addr));
  const lgl_addr oldAddr = a.addr;
  AtrRecord stored;
  ASSERT_TRUE(atr_get(stored, oldAddr));
  Stop();
  ASSERT_NE(Find("TKVUndoRecAddAttrib"), nullptr);

  buf->UndoStep();
  EntRecord now;
  ASSERT_TRUE(ent_get(now, e.addr, false));
  EXPECT_TRUE(isnil(now.atrfirst));

  buf->RedoStep();
  ASSERT_TRUE(ent_get(now, e.addr, false));
  ASSERT_FALSE(isnil(now.atrfirst));
  EXPECT_TRUE(eq_lgl_addr(buf->MapAddr(oldAddr), now.atrfirst));
  AtrRecord back;
  ASSERT_TRUE(atr_get(back, now.atrfirst));
  EXPECT_EQ(AtrName(back), "PART");
  EXPECT_EQ(AtrString(back), "bolt M8");
}

TEST_F(UndoLayerRecordsTest, AttributeDeletedFromASymbolOrAViewIsRestored) {
  lgl_addr symAddr;
  ASSERT_TRUE(sym_appendCur(symAddr));
  SymRec s;
  ASSERT_TRUE(sym_get(s, symAddr));
  AtrRecord sa = StringAtr("MAKER", "acme");
  ASSERT_TRUE(atr_link2sym(sa, s));
  sym_update(s);

  ViewRecord v;
  view_init(v);
  lgl_addr vFirst, vLast;
  setnil(vFirst);
  setnil(vLast);
  ASSERT_TRUE(view_addin(&space, v, vFirst, false, vLast));
  AtrRecord va = StringAtr("SCALE", "1:50");
  ASSERT_TRUE(atr_link2view(va, v, &space));
  ASSERT_TRUE(view_update(v, false));

  TKVUndoRecDelAttrib symRec(buf, sa, kAtrOwnerSymbol, symAddr);
  TKVUndoRecDelAttrib viewRec(buf, va, kAtrOwnerView, v.addr);
  Unrecorded([&] {
    atr_unlinksym(sa, s);
    sym_update(s);
    view_delatr(va, v);
    view_update(v, false);
  });
  ASSERT_TRUE(sym_get(s, symAddr));
  ASSERT_TRUE(view_get(v, v.addr));
  ASSERT_TRUE(isnil(s.atrfirst));
  ASSERT_TRUE(isnil(v.atrFirst));

  Unrecorded([&] {
    symRec.Apply(false);
    viewRec.Apply(false);
  });
  AtrRecord got;
  ASSERT_TRUE(sym_get(s, symAddr));
  ASSERT_FALSE(isnil(s.atrfirst));
  ASSERT_TRUE(atr_get(got, s.atrfirst));
  EXPECT_EQ(AtrName(got), "MAKER");
  EXPECT_EQ(AtrString(got), "acme");
  ASSERT_TRUE(view_get(v, v.addr));
  ASSERT_FALSE(isnil(v.atrFirst));
  ASSERT_TRUE(atr_get(got, v.atrFirst));
  EXPECT_EQ(AtrString(got), "1:50");
  EXPECT_NE(symRec.Describe().find("from Symbol at "), std::string::npos) << symRec.Describe();

  // Redo deletes them again, found through the address-change log.
  Unrecorded([&] {
    symRec.Apply(true);
    viewRec.Apply(true);
  });
  ASSERT_TRUE(sym_get(s, symAddr));
  EXPECT_TRUE(isnil(s.atrfirst));
  ASSERT_TRUE(view_get(v, v.addr));
  EXPECT_TRUE(isnil(v.atrFirst));
}

TEST_F(UndoLayerRecordsTest, AttributeChangeUndoesAndRedoesExactly) {
  AtrRecord a = StringAtr("NOTE", "first");
  a.visible = 1;
  a.color = 5;
  a.dispPnt = point{1, 2, 3};
  ASSERT_TRUE(atr_add2sys(a));
  AtrRecord before;
  ASSERT_TRUE(atr_get(before, a.addr));
  AtrRecord changed = before;
  SetAtrString(changed, "second");
  changed.visible = 0;
  changed.dispPnt = point{4, 5, 6};

  TKVUndoRecChangeAttrib same(buf, before, before);
  EXPECT_EQ(same.CheckAppend(nullptr), kUndoDrop);
  TKVUndoRecChangeAttrib rec(buf, changed, before);
  EXPECT_EQ(rec.CheckAppend(nullptr), kUndoAppend);
  Unrecorded([&] { ASSERT_TRUE(atr_update(changed)); });
  AtrRecord after;
  ASSERT_TRUE(atr_get(after, a.addr));

  Unrecorded([&] { rec.Apply(false); });
  AtrRecord got;
  ASSERT_TRUE(atr_get(got, a.addr));
  EXPECT_EQ(AtrBytesBesideAddr(got), AtrBytesBesideAddr(before));
  Unrecorded([&] { rec.Apply(true); });
  ASSERT_TRUE(atr_get(got, a.addr));
  EXPECT_EQ(AtrBytesBesideAddr(got), AtrBytesBesideAddr(after));
  EXPECT_EQ(got.visible, 0);
}

// ---- vertices -----------------------------------------------------------------------------------

TEST_F(UndoLayerRecordsTest, VertexChangeAndDeletionUndo) {
  lgl_addr first, last;
  setnil(first);
  setnil(last);
  std::vector<lgl_addr> addrs;
  Unrecorded([&] {
    for (double x : {0.0, 10.0, 20.0}) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = point{x, x / 2, 0};
      ASSERT_TRUE(polyvert_add(v, first, last));
      addrs.push_back(v.addr);
    }
  });
  Stop();

  PvertRecord v;
  ASSERT_TRUE(polyvert_get(v, addrs[1], first));
  v.pnt.x = 55.0;
  v.bulge = 0.25;
  v.shape = kPvertArc;
  Record(std::make_unique<TKVUndoRecPvert>(buf, v));
  Unrecorded([&] { polyvert_update(v); });
  Stop();
  ASSERT_NE(Find("TKVUndoRecPvert"), nullptr);
  buf->UndoStep();
  ASSERT_TRUE(polyvert_get(v, addrs[1], first));
  EXPECT_DOUBLE_EQ(v.pnt.x, 10.0);
  EXPECT_DOUBLE_EQ(v.bulge, 0.0);
  buf->RedoStep();
  ASSERT_TRUE(polyvert_get(v, addrs[1], first));
  EXPECT_DOUBLE_EQ(v.pnt.x, 55.0);
  EXPECT_EQ(v.shape, kPvertArc);

  // Unchanged: nothing to record.
  TKVUndoRecPvert none(buf, v);
  EXPECT_EQ(none.CheckAppend(nullptr), kUndoDrop);

  TKVUndoRecDelPvert del(buf, v);
  Unrecorded([&] { ASSERT_TRUE(polyvert_del(v, first, last)); });
  ASSERT_EQ(polyvert_count(first), 2);
  Unrecorded([&] { del.Apply(false); });
  const std::vector<PvertRecord> chain = polyvert_readchain(&space, first);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_DOUBLE_EQ(chain[1].pnt.x, 55.0);
  EXPECT_TRUE(eq_lgl_addr(buf->MapAddr(addrs[1]), chain[1].addr));
  EXPECT_EQ(del.Describe(), "Delete polyvert at " + AddrText(addrs[1]));
  Unrecorded([&] { del.Apply(true); });
  EXPECT_EQ(polyvert_count(first), 2);
}

}  // namespace
}  // namespace krvn
