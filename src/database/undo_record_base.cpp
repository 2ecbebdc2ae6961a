#include "database/undo_record_base.h"

#include <string>

#include "database/entity_names.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"

namespace krvn {

std::string AddrText(lgl_addr a) {
  return "(" + std::to_string(a.page) + ", " + std::to_string(a.offset) + ")";
}

// ---- root ----

int TKVUndoRecBase::CheckAppend(TKVUndoRecBase* /*prev*/) { return kUndoAppend; }

void TKVUndoRecBase::Apply(bool /*redo*/) {}

std::string TKVUndoRecBase::Describe() const { return ClassName(); }

// ---- address records ----

lgl_addr TKVUndoAddrRec::MappedAddr() const { return buf ? buf->MapAddr(addr) : addr; }

bool TKVUndoRecEnt::FetchTarget(void* target) {
  auto& e = *static_cast<EntRecord*>(target);
  const lgl_addr at = MappedAddr();
  if (isnil(at)) return false;
  switch (VoidClass()) {
    case 1:
      return void_read(e, at, ActiveAddrSpace());
    case 2:
      return plvoid_read(e, at, ActiveAddrSpace());
    default:
      return ent_get(e, at, true);
  }
}

std::string TKVUndoRecEnt::DescribeTail() const {
  std::string kindName;
  if (VoidClass() == 2)
    kindName = "PolylineVoid";
  else
    enttypename(kindName, 255, kind, 0);
  return " (" + kindName + " at address: " + AddrText(addr) + ")";
}

// ---- step records ----

TKVUndoRecStop::TKVUndoRecStop(TKVUndoBuf* owner) : TKVUndoRecBase(owner) {
  if (owner) name = owner->stepName;
}

int TKVUndoRecStop::CheckAppend(TKVUndoRecBase* prev) {
  if (!buf) return kUndoAppend;
  // Inside a transaction the stop is dropped and the force flag stays set
  // for the stop that ends the transaction.
  if (buf->TransactionInEffect()) return kUndoDrop;
  // While entities are highlighted an automatic stop would split a command
  // that is still choosing; only a forced stop or a tracked set 10 close it.
  int answer = (buf->TracksSet(10) || ssLength(10) == 0 || buf->forceStop) ? kUndoAppend : kUndoDrop;
  if (answer == kUndoAppend && prev && prev->IsStop()) answer = kUndoDrop;
  buf->forceStop = false;
  return answer;
}

std::string TKVUndoRecStop::Describe() const {
  LayerSymbolWindows().RefreshLayerManager();
  return "--------Stop---------- (" + name + ")";
}

int TKVUndoRecFalseStop::CheckAppend(TKVUndoRecBase* prev) {
  return (prev && (prev->IsStop() || prev->IsFalseStop())) ? kUndoDrop : kUndoAppend;
}

TKVUndoRecPlaceMarker::TKVUndoRecPlaceMarker(TKVUndoBuf* owner, const std::string& label)
    : TKVUndoRecBase(owner), text(label.substr(0, 81)) {}

void TKVUndoRecLayoutRedrawTotal::Apply(bool /*redo*/) {
  Shell().SetDrawingChanged(flags);
}

std::string TKVUndoRecLayoutRedrawTotal::Describe() const {
  return "LayoutRedrawTotal(" + std::to_string(flags) + ")";
}

}  // namespace krvn
