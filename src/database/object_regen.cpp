#include "database/object_regen.h"

#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {

constexpr TTimeStamp kNullStamp{0, 0};

// A tracker list for the length of a pass, and the registry's busy flag
// when the pass walks a chain (nullptr space: the flag is left alone).
class RegenPass {
 public:
  RegenPass(TKVAddrSpace* space, const TTimeStamp& stamp) : objects_(space ? space->objects : nullptr) {
    if (objects_) {
      wasBusy_ = objects_->InSymbolRegen;
      objects_->InSymbolRegen = 1;
    }
    TimeStampTracker().Push(kRegenPassKind, stamp);
  }
  ~RegenPass() {
    TimeStampTracker().Pop();
    if (objects_) objects_->InSymbolRegen = wasBusy_;
  }
  RegenPass(const RegenPass&) = delete;
  RegenPass& operator=(const RegenPass&) = delete;

 private:
  TSmartEntityObjectList* objects_;
  uint8_t wasBusy_ = 0;
};

// Brings the object to its stored format and rebuilds it when the registry
// allows. An update that moved the object's data is linked from the record.
void Regenerate(EntRecord& e, TKVEntityObj* obj) {
  if (obj->NeedsFormatUpdate()) {
    const lgl_addr before = EntObjectPart(e.obj).objblob;
    obj->UpdateEntity(e);
    if (!eq_lgl_addr(before, EntObjectPart(e.obj).objblob)) ent_write(e, false, nullptr, false, 0, nullptr);
  }
  obj->RebuildIfNeeded(e, false);
}

}  // namespace

void SymObjEntsRegen(TKVAddrSpace* space, lgl_addr first, bool collect, const TTimeStamp& stamp) {
  if (!space) return;
  RegenPass pass(space, stamp);
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a);) {
    if (!ReadEntityRecord(e, a, space, true)) break;
    a = e.next;
    if (!ent_isobject(e)) continue;
    TKVEntityObj* obj = ObjectFromId(EntObjectPart(e.obj).obj);
    if (!obj) continue;
    if (collect) {
      if (space->objects) space->objects->Add(e.addr, obj);
    } else {
      Regenerate(e, obj);
    }
  }
}

void SymObjEntsRestamp(const SymRec& sym, bool collect) {
  TKVAddrSpace* space = AddrSpaceFromId(sym.space);
  const lgl_addr first = sym.entfirst;
  if (collect) SymObjEntsRegen(space, first, true, kNullStamp);
  SymObjEntsRegen(space, first, false, NewTimeStamp());
}

void AllSymsObjEntsRegen(TKVAddrSpace* space) {
  if (!space) return;
  ChainWalkGuard guard;
  LyrRecord lyr;
  for (lgl_addr l = SymAnchorOf(space).firstLayer; !isnil(l) && guard.Visit(l);) {
    if (!ReadLayerRecord(space, l, lyr)) break;
    l = lyr.next;
    SymObjEntsRegen(space, lyr.entfirst, false, kNullStamp);
  }
}

// The object knows its drawing; one entity does not mark the registry busy.
void ObjEntRegen(EntRecord& e, TKVAddrSpace* /*space*/) {
  TKVEntityObj* obj = ObjectFromId(EntObjectPart(e.obj).obj);
  if (!obj) return;
  RegenPass pass(nullptr, kNullStamp);
  Regenerate(e, obj);
}

void RegenKindAll(int32_t kind) {
  ForEachEntityOfKind(kind, [](EntRecord& e) {
    Display().EntDrawDl(e, 0, true);
    ObjEntRegen(e, ActiveAddrSpace());
    Display().EntDrawDl(e, 1, true);
  });
}

void RedrawArchObjects() {
  for (const int32_t kind : {kEntWall, kEntDoor, kEntWindow}) {
    ForEachEntityOfKind(kind, [](EntRecord& e) {
      Display().EntDrawDl(e, 0, true);
      Display().EntDrawDl(e, 1, true);
    });
  }
}

}  // namespace krvn
