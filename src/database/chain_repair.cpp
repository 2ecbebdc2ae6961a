#include "database/chain_repair.h"

#include <cstring>
#include <string>

#include "database/address_space.h"
#include "database/attributes.h"
#include "database/db_errors.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {

// The next record of a walk: nil at the end, and also where the link leads
// to a record already visited or one that cannot be read (a damaged chain).
template <typename Readable>
lgl_addr NextOfWalk(lgl_addr link, ChainWalkGuard& guard, Readable&& readable) {
  if (isnil(link) || !guard.Visit(link) || !readable(link)) return NilAddr();
  return link;
}

// Layers in one direction. forward: follows next, rebuilds prev, sets
// lastLayer; otherwise the mirror image.
void RepairLayers(bool forward) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  LyrRecord probe;
  auto readable = [&](lgl_addr a) { return ReadLayerRecord(space, a, probe); };
  ChainWalkGuard guard;
  lgl_addr before = NilAddr();
  lgl_addr at = NextOfWalk(forward ? space->firstLayer : space->lastLayer, guard, readable);
  if (isnil(at)) {
    // Nothing readable where the walk starts: the chain holds no layer.
    (forward ? space->lastLayer : space->firstLayer) = NilAddr();
  }
  while (!isnil(at)) {
    LyrRecord r;
    ReadLayerRecord(space, at, r);
    // The links are packed fields: worked on as copies, stored back below.
    lgl_addr prev = r.prev, next = r.next;
    lgl_addr& ahead = forward ? next : prev;
    lgl_addr& behind = forward ? prev : next;
    const lgl_addr follow = NextOfWalk(ahead, guard, readable);
    bool changed = false;
    if (isnil(follow) && !isnil(ahead)) {
      setnil(ahead);
      changed = true;
    }
    if (!eq_lgl_addr(behind, before)) {
      behind = before;
      changed = true;
    }
    if (isnil(ahead)) (forward ? space->lastLayer : space->firstLayer) = at;
    r.prev = prev;
    r.next = next;
    if (changed) WriteLayerRecord(r, false);
    before = at;
    at = follow;
  }
}

// One layer's entity chain; returns the layer record with anchors and count
// set (the caller writes it).
void RepairEntities(TKVAddrSpace* space, LyrRecord& lyr, bool forward) {
  lyr.entcount = 0;
  auto readable = [&](lgl_addr a) {
    EntRecord e;
    return ent_getin(e, space, a, false);
  };
  ChainWalkGuard guard;
  // Anchors and links are packed fields: worked on as copies, stored back.
  lgl_addr first = lyr.entfirst, last = lyr.entlast;
  lgl_addr& start = forward ? first : last;
  lgl_addr& end = forward ? last : first;
  lgl_addr before = NilAddr();
  lgl_addr at = NextOfWalk(start, guard, readable);
  if (isnil(at)) setnil(start);
  while (!isnil(at)) {
    EntRecord e;
    ent_getin(e, space, at, false);
    lgl_addr prev = e.prev, next = e.next;
    lgl_addr& ahead = forward ? next : prev;
    lgl_addr& behind = forward ? prev : next;
    if (!eq_lgl_addr(behind, before)) behind = before;
    if (eq_lgl_addr(at, first)) prev = NilAddr();
    if (eq_lgl_addr(at, last)) next = NilAddr();
    const lgl_addr follow = NextOfWalk(ahead, guard, readable);
    if (isnil(follow)) {
      setnil(ahead);
      end = at;
    }
    e.prev = prev;
    e.next = next;
    if (isnil(next) && !eq_lgl_addr(at, last)) last = at;
    if (isnil(prev) && !eq_lgl_addr(at, first)) first = at;
    ++lyr.entcount;
    e.layer = lyr.addr;
    lgl_addr written;
    ent_writehdr(e, true, written);
    before = at;
    at = follow;
  }
  lyr.entfirst = first;
  lyr.entlast = last;
  if (lyr.entcount == 0) {
    lyr.entfirst = NilAddr();
    lyr.entlast = NilAddr();
  }
}

}  // namespace

void lyr_repairfwd() { RepairLayers(true); }

void lyr_repairback() { RepairLayers(false); }

void lyr_findlast(lgl_addr addr) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  LyrRecord r;
  ChainWalkGuard guard;
  lgl_addr last = NilAddr();
  for (lgl_addr a = addr; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, r); a = r.next) last = a;
  if (!isnil(last)) space->lastLayer = last;
}

void ent_repairchains(bool layersForward, bool entitiesForward) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  LyrRecord probe;
  auto readable = [&](lgl_addr a) { return ReadLayerRecord(space, a, probe); };
  ChainWalkGuard guard;
  lgl_addr at = NextOfWalk(layersForward ? space->firstLayer : space->lastLayer, guard, readable);
  while (!isnil(at)) {
    LyrRecord lyr;
    ReadLayerRecord(space, at, lyr);
    const bool busy = Display().IsDefaultCursor();
    if (busy) Display().ShowBusyCursor(true);
    try {
      RepairEntities(space, lyr, entitiesForward);
    } catch (...) {
      if (busy) Display().ShowBusyCursor(false);
      throw;
    }
    if (busy) Display().ShowBusyCursor(false);
    WriteLayerRecord(lyr, false);
    at = NextOfWalk(layersForward ? lyr.next : lyr.prev, guard, readable);
  }
}

void sym_repairback() {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  SymAnchor anchor = SymAnchorOf(space);
  SymRec probe;
  auto readable = [&](lgl_addr a) { return sym_getin(space, probe, a, false); };
  ChainWalkGuard guard;
  lgl_addr before = NilAddr();
  lgl_addr at = NextOfWalk(anchor.last, guard, readable);
  if (isnil(at)) {
    anchor.first = NilAddr();
    anchor.last = NilAddr();
  }
  while (!isnil(at)) {
    SymRec r;
    sym_getin(space, r, at, false);
    const lgl_addr follow = NextOfWalk(r.prev, guard, readable);
    bool changed = false;
    if (isnil(follow) && !isnil(r.prev)) {
      r.prev = NilAddr();
      changed = true;
    }
    if (!eq_lgl_addr(r.next, before)) {
      r.next = before;
      changed = true;
    }
    if (isnil(r.prev)) anchor.first = at;
    if (changed) sym_update(r);
    before = at;
    at = follow;
  }
  SetSymAnchor(space, anchor);
}

void sym_repairlast() {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  SymAnchor anchor = SymAnchorOf(space);
  SymRec probe;
  auto readable = [&](lgl_addr a) { return sym_getin(space, probe, a, false); };
  ChainWalkGuard guard;
  lgl_addr at = NextOfWalk(anchor.first, guard, readable);
  if (isnil(at)) {
    anchor.first = NilAddr();
    anchor.last = NilAddr();
  }
  while (!isnil(at)) {
    SymRec r;
    sym_getin(space, r, at, false);
    const bool isLast = eq_lgl_addr(at, anchor.last);
    const lgl_addr follow = isLast ? NilAddr() : NextOfWalk(r.next, guard, readable);
    if (isnil(follow)) {
      if (!isnil(r.next)) {
        r.next = NilAddr();
        sym_update(r);
      }
      anchor.last = at;
    }
    at = follow;
  }
  SetSymAnchor(space, anchor);
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

namespace {

bool ContainsIgnoringCase(const std::string& text, const std::string& part) {
  auto lower = [](std::string s) {
    for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
  };
  return lower(text).find(lower(part)) != std::string::npos;
}

bool TemporaryPlacementAtr(const std::string& name) {
  return ContainsIgnoringCase(name, "**TEMP4MSP**") || ContainsIgnoringCase(name, "*TEMP4INSPT*");
}

bool FindTemporaryAtr(TKVAddrSpace* space, lgl_addr first, AtrRecord& atr) {
  ChainWalkGuard guard;
  for (lgl_addr at = first; !isnil(at) && guard.Visit(at) && ReadAttribRecord(atr, space, at); at = atr.next)
    if (TemporaryPlacementAtr(AtrName(atr))) return true;
  return false;
}

}  // namespace

void audit_instances(int32_t mode) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  mode_enttype(m, kEntSymbol);
  mode_enttype(m, kEntXRef);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_getin(e, space, a, false);) {
    ent_next(a, e, m);
    if (e.kind == kEntXRef) {
      Files().XrefAttributeFixup(e, mode);
      continue;
    }
    if (e.kind != kEntSymbol) continue;
    // Each deletion relinks its neighbours, so the chain is read afresh for
    // the next one.
    bool removed = false;
    AtrRecord atr;
    while (FindTemporaryAtr(space, e.atrfirst, atr)) {
      atr_delent(atr, e);
      removed = true;
    }
    if (removed) ent_writehdr_undo(e);
  }
}

bool AddrInSpace(const TKVAddrSpace* space, lgl_addr a) {
  if (isnil(a)) return true;
  return a.page >= 0 && a.page < space->pagesMade && a.offset >= 0 && a.offset < kPageSize &&
         a.offset % kBlockSize == 0;
}

bool EntityChainWhole(TKVAddrSpace* space, lgl_addr first, lgl_addr last, int32_t& seen) {
  seen = 0;
  const bool quiet = DbErrQuiet;
  DbErrQuiet = true;
  bool whole = true;
  lgl_addr previous = NilAddr();
  try {
    ChainWalkGuard guard;
    EntRecord e;
    for (lgl_addr a = first; !isnil(a); a = e.next) {
      if (!AddrInSpace(space, a) || !guard.Visit(a) || !ent_getin(e, space, a, false) || e.kind < 1 ||
          e.kind > kEntKindMax || !eq_lgl_addr(e.prev, previous)) {
        whole = false;
        break;
      }
      ++seen;
      previous = a;
    }
  } catch (const EKorvaneInvalidOperation&) {
    whole = false;
  }
  DbErrQuiet = quiet;
  return whole && eq_lgl_addr(previous, last);
}

void polyvert_dedup() {
  ForEachEntityOfKind(kEntPolyline, [](EntRecord& e) {
    if (e.kind != kEntPolyline) return;
    lgl_addr first = e.pline.vfirst, last = e.pline.vlast;
    polyvert_dedupchain(AddrSpaceFromId(e.space), first, last);
    e.pline.vfirst = first;
    e.pline.vlast = last;
    ent_update(e);
  });
}

}  // namespace krvn
