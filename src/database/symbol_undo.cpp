#include "database/symbol_undo.h"

#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/symbol_copy.h"
#include "database/undo_buffer.h"

namespace krvn {

namespace {

constexpr int32_t kScratchFrames = 8;

// Moves the definition at a (the last of the chain) to just after the one
// at after, or to the front for nil.
void MoveSymbolAfter(TKVAddrSpace* space, lgl_addr a, lgl_addr after) {
  SymRec r, x;
  if (!sym_getin(space, r, a, false) || !isnil(r.next) || eq_lgl_addr(r.prev, after)) return;
  SymAnchor anchor = SymAnchorOf(space);
  // Out of its place at the end.
  if (isnil(r.prev) || !sym_getin(space, x, r.prev, false)) return;
  x.next = NilAddr();
  sym_update(x);
  anchor.last = lgl_addr{x.addr};
  // Into its old place.
  lgl_addr following = anchor.first;
  if (!isnil(after)) {
    if (!sym_getin(space, x, after, false)) return;
    following = lgl_addr{x.next};
    x.next = a;
    sym_update(x);
  } else {
    anchor.first = a;
  }
  if (!isnil(following) && sym_getin(space, x, following, false)) {
    x.prev = a;
    sym_update(x);
  } else {
    anchor.last = a;
  }
  r.prev = after;
  r.next = following;
  sym_update(r);
  SetSymAnchor(space, anchor);
}

}  // namespace

TKVUndoRecSymDelete::TKVUndoRecSymDelete(TKVUndoBuf* owner, const SymRec& r, bool added)
    : TKVUndoRecBase(owner), name_(SymName(r)), addr_(r.addr), added_(added) {
  TKVAddrSpace* active = ActiveAddrSpace();
  SymRec before;
  if (!isnil(r.prev) && sym_getin(active, before, r.prev, false)) prevName_ = SymName(before);
  stream_ = std::make_unique<TKVMemoryStream>();
  scratch_ = std::make_unique<TKVAddrSpace>();
  // Every kept deletion holds its space for as long as the undo list does:
  // a small ring of frames is enough for one definition.
  const int32_t frames = PageFramesPerSpace();
  SetPageFramesPerSpace(kScratchFrames);
  const bool made = addrSpcCreate("SymbolUndo", scratch_.get(), stream_.get());
  SetPageFramesPerSpace(frames);
  if (!made) return;
  SymRec copy;
  valid_ = CopySymbolDefUnrecorded(r, copy, scratch_.get(), true, false);
}

TKVUndoRecSymDelete::~TKVUndoRecSymDelete() {
  if (scratch_ && scratch_->isOpen) addrSpcClose(scratch_.get(), false, false);
}

void TKVUndoRecSymDelete::Apply(bool redo) {
  TKVAddrSpace* active = ActiveAddrSpace();
  if (!valid_ || !active) return;
  SymRec r;
  if (redo != added_) {
    if (FindSymbolByName(active, name_, r)) sym_delete(r);
    return;
  }
  SymRec kept;
  if (FindSymbolByName(active, name_, r) || !FindSymbolByName(scratch_.get(), name_, kept)) return;
  if (!CopySymbolDefUnrecorded(kept, r, active, true, false)) return;
  lgl_addr after = NilAddr();
  SymRec before;
  if (!prevName_.empty() && FindSymbolByName(active, prevName_, before)) after = before.addr;
  MoveSymbolAfter(active, r.addr, after);
  buf->LogAddrChange(addr_, r.addr, false);
  addr_ = lgl_addr{r.addr};
  // Instances placed before the deletion point at the definition again. The
  // chains are read directly: a mode walk would end groups on the layers it
  // leaves, which an undo must not do.
  ChainWalkGuard layers;
  LyrRecord l;
  for (lgl_addr la = active->firstLayer; !isnil(la) && layers.Visit(la) && ReadLayerRecord(active, la, l); la = l.next) {
    ChainWalkGuard ents;
    EntRecord e;
    for (lgl_addr ea = l.entfirst; !isnil(ea) && ents.Visit(ea) && ent_getin(e, active, ea, false); ea = e.next)
      if (e.kind == kEntSymbol && SymbolNameMatch(e.sym.symname.str(), name_) && !eq_lgl_addr(e.sym.symaddr, r.addr))
        ent_write(e, false, nullptr, false, 0, nullptr);
  }
}

std::string TKVUndoRecSymDelete::Describe() const { return (added_ ? "Add symbol " : "Delete symbol ") + name_; }

void RecordSymDelete(const SymRec& r) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  if (!buf || buf->IsApplying() || !buf->RecordingAllowed()) return;
  auto rec = std::make_unique<TKVUndoRecSymDelete>(buf, r);
  if (rec->Valid()) buf->Offer(std::move(rec));
}

void RecordSymAdd(const SymRec& r) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  if (!buf || buf->IsApplying() || !buf->RecordingAllowed() || AddrSpaceFromId(r.space) != ActiveAddrSpace()) return;
  auto rec = std::make_unique<TKVUndoRecSymDelete>(buf, r, true);
  if (rec->Valid()) buf->Offer(std::move(rec));
}

}  // namespace krvn
