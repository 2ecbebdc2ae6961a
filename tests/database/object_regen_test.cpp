#include "database/object_regen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// Records what the tracker and the registry say while it rebuilds.
struct RebuildSeen {
  uint8_t kind;
  TTimeStamp stamp;
  uint8_t busy;
};

class WatchedObj : public TKVEntityObj {
 public:
  WatchedObj(const EntRecord* e, int32_t kind, std::vector<RebuildSeen>* seen) : TKVEntityObj(e, kind), seen_(seen) {}
  void Rebuild(const EntRecord& e) override {
    TKVAddrSpace* space = AddrSpaceFromId(e.space);
    seen_->push_back({TimeStampTracker().CurrentKind(), TimeStampTracker().CurrentStamp(),
                      space && space->objects ? space->objects->InSymbolRegen : uint8_t{255}});
  }

 private:
  std::vector<RebuildSeen>* seen_;
};

// Erase (0) and draw (1) calls in order, by entity address.
class DrawLog : public DisplayHooks {
 public:
  void EntDrawDl(const EntRecord& e, int mode, bool) override {
    calls.push_back(std::to_string(e.kind) + (mode == 0 ? " erase" : " draw"));
  }
  std::vector<std::string> calls;
};

class ObjectRegenTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
  }

  // An object entity of the kind stored on the layer (in the chain
  // first..last), its live object replaced by a watched one.
  WatchedObj* AddObject(int32_t kind, LyrRecord& lyr, lgl_addr& first, lgl_addr& last) {
    TKVEntityObj source(nullptr, kind);
    source.AddPoint({0, 0, 0});
    source.AddPoint({384, 0, 0});
    EntRecord e;
    EntInitIn(&space, e, kind, source.Id());
    lgl_addr addr;
    int32_t count = lyr.entcount;
    EXPECT_TRUE(WriteNewEntity(&space, e, CurrentState()->props, lyr.addr, addr, count, nullptr, nullptr, false,
                               last, first, true));
    lyr.entcount = count;
    auto* obj = new WatchedObj(&e, kind, &seen);
    space.objects->Add(addr, obj);  // the registry owns it from here
    obj->entAddr = addr;
    return obj;
  }

  std::vector<RebuildSeen> seen;
};

TEST_F(ObjectRegenTest, PassUpdatesOldFormatsAndRebuildsUnderItsStamp) {
  LyrRecord lyr = UseLayer();
  lgl_addr first = lyr.entfirst, last = lyr.entlast;
  WatchedObj* a = AddObject(kEntObject, lyr, first, last);
  WatchedObj* b = AddObject(kEntObject, lyr, first, last);
  {
    // Stored by an older version.
    EntRecord r;
    ASSERT_TRUE(ReadEntityRecord(r, a->entAddr, &space, false));
    a->header.format = 0;
    a->SaveToEntity(r);
  }
  space.objects->InSymbolRegen = 0;

  const TTimeStamp stamp = NewTimeStamp();
  SymObjEntsRegen(&space, first, false, stamp);

  ASSERT_EQ(seen.size(), 2u);
  for (const auto& s : seen) {
    EXPECT_EQ(Copy(s.kind), kRegenPassKind);
    EXPECT_TRUE(SameTimeStamp(s.stamp, stamp));
    EXPECT_EQ(Copy(s.busy), 1);
  }
  EXPECT_FALSE(a->NeedsFormatUpdate());
  EXPECT_FALSE(b->NeedsFormatUpdate());
  // The updated format is what the drawing now holds.
  space.objects->Remove(a->entAddr);
  EntRecord r;
  ASSERT_TRUE(ReadEntityRecord(r, first, &space, true));
  TKVEntityObj* reloaded = ObjectFromId(EntObjectPart(r.obj).obj);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_FALSE(reloaded->NeedsFormatUpdate());

  // The pass leaves the tracker and the registry as it found them.
  EXPECT_EQ(TimeStampTracker().CurrentKind(), 0);
  EXPECT_EQ(Copy(space.objects->InSymbolRegen), 0);
}

TEST_F(ObjectRegenTest, CollectingPassRegistersWithoutRebuilding) {
  LyrRecord lyr = UseLayer();
  lgl_addr first = lyr.entfirst, last = lyr.entlast;
  WatchedObj* a = AddObject(kEntObject, lyr, first, last);
  const lgl_addr addr = a->entAddr;
  SymObjEntsRegen(&space, first, true, TTimeStamp{0, 0});
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(space.objects->ObjectOf(addr), a);
}

TEST_F(ObjectRegenTest, SymbolLayersRegenerateWithTheNullStamp) {
  // Two symbol layers, each with an object entity; a drawing layer's object
  // is left alone.
  SymAnchor anchor = SymAnchorOf(&space);
  LyrRecord source = UseLayer();
  lgl_addr drawFirst = source.entfirst, drawLast = source.entlast;
  AddObject(kEntObject, source, drawFirst, drawLast);
  for (int i = 0; i < 2; ++i) {
    LyrRecord symLayer;
    ASSERT_TRUE(lyr_appendcopy(&space, anchor.firstLayer, anchor.lastLayer, symLayer, source));
    lgl_addr first = symLayer.entfirst, last = symLayer.entlast;
    AddObject(kEntObject, symLayer, first, last);
    symLayer.entfirst = first;
    symLayer.entlast = last;
    WriteLayerRecord(symLayer, false);
  }
  SetSymAnchor(&space, anchor);

  AllSymsObjEntsRegen(&space);
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& s : seen) EXPECT_TRUE(SameTimeStamp(s.stamp, TTimeStamp{0, 0}));

  // Restamping one symbol regenerates under a fresh stamp.
  seen.clear();
  LyrRecord first;
  ASSERT_TRUE(ReadLayerRecord(&space, anchor.firstLayer, first));
  SymRec sym;
  sym_init(sym);
  sym.space = AddrSpaceIdOf(&space);
  sym.entfirst = lgl_addr{first.entfirst};
  SymObjEntsRestamp(sym, true);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(SameTimeStamp(seen[0].stamp, TTimeStamp{0, 0}));
}

TEST_F(ObjectRegenTest, KindPassesEraseRegenerateAndRedrawInTheWindow) {
  DrawLog log;
  SetDisplayHooks(&log);
  LyrRecord lyr = UseLayer();
  lgl_addr first = lyr.entfirst, last = lyr.entlast;
  AddObject(kEntDoor, lyr, first, last);
  AddObject(kEntWall, lyr, first, last);
  AddObject(kEntObject, lyr, first, last);
  lyr.entfirst = first;
  lyr.entlast = last;
  WriteLayerRecord(lyr, true);

  RegenKindAll(kEntObject);
  EXPECT_EQ(Copy(log.calls), (std::vector<std::string>{"30 erase", "30 draw"}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, kRegenPassKind);
  EXPECT_EQ(seen[0].busy, 0) << "one entity does not mark the registry busy";

  log.calls.clear();
  seen.clear();
  RedrawArchObjects();
  EXPECT_EQ(Copy(log.calls), (std::vector<std::string>{"34 erase", "34 draw", "35 erase", "35 draw"}));
  EXPECT_TRUE(seen.empty());
  SetDisplayHooks(nullptr);
}

}  // namespace
}  // namespace krvn
