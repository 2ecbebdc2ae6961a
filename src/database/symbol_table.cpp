#include "database/symbol_table.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_set>
#include <utility>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/stored_entity.h"
#include "database/undo_control.h"
#include "database/undo_hooks.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

// The instance's temporary mark: the option byte stored at offset 57 of the
// entity's second block.
constexpr int kTempMarkOpt = kSymTempMarkOpt;

// Definitions being descended into by the reference scan: a definition that
// (through damage) nests itself is not entered a second time on one path.
std::unordered_set<uint64_t> gDescending;

KRVN_GLOBAL_RESET([] { gDescending.clear(); });

uint64_t Key(AddrSpaceId space, lgl_addr a) {
  return (static_cast<uint64_t>(space) << 40) ^ (static_cast<uint64_t>(static_cast<uint32_t>(a.page)) << 13) ^
         static_cast<uint32_t>(a.offset);
}

// Straight into block 1 of a stored definition; false when it cannot be read.
bool PutB1(TKVAddrSpace* space, lgl_addr addr, size_t at, const void* v, size_t n) {
  uint8_t b[kBlockSize];
  if (!StoredBlockRead(space, addr, b)) return false;
  std::memcpy(addrSpcPtr(space, addr, true) + at, v, n);
  return true;
}

// Calls visit with each entity of the chain from first, read in space. The
// next address is taken before the visit, so a visit may release the entity.
bool ReadEntity(EntRecord& e, TKVAddrSpace* space, lgl_addr a) { return ent_getin(e, space, a, false); }

template <typename Fn>
void WalkEntities(TKVAddrSpace* space, lgl_addr first, Fn visit) {
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a);) {
    if (!ReadEntity(e, space, a)) return;
    const lgl_addr next = e.next;
    if (!visit(e)) return;
    a = next;
  }
}

// The stored "not in use" bit of an entity (bit 1 of its flag word).
bool EntUnused(TKVAddrSpace* space, lgl_addr addr) {
  uint8_t b[kBlockSize];
  return StoredBlockRead(space, addr, b) && (Get<int32_t>(b, 60) & 2) != 0;
}

// Calls visit with each entity on the layers of the active drawing the walk
// kind selects (0 the current layer, 1 the layers that are on, 2 all).
template <typename Fn>
void WalkLayers(int32_t walk, Fn visit) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  const lgl_addr current = SavevarCurrentLayer();
  ChainWalkGuard layers;
  LyrRecord lyr;
  for (lgl_addr l = space->firstLayer; !isnil(l) && layers.Visit(l);) {
    if (!ReadLayerRecord(space, l, lyr)) return;
    const lgl_addr next = lyr.next;
    bool take;
    if (walk == 0)
      take = eq_lgl_addr(l, current);
    else if (walk == 1)
      take = lyr.on != 0;
    else
      take = true;
    if (take) WalkEntities(space, lyr.entfirst, visit);
    l = next;
  }
}

// Calls visit with each entity the mode selects, read in the mode's space,
// until it answers false; the busy cursor shows meanwhile.
template <typename Fn>
void WalkMode(ModeRecord& m, Fn visit) {
  TKVAddrSpace* space = AddrSpaceFromId(m.space);
  if (!space) return;
  Display().ShowBusyCursor(true);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_getin(e, space, a, false);) {
    ent_next(a, e, m);
    if (!visit(e)) break;
  }
  Display().ShowBusyCursor(false);
}

// A mode over every layer of the active drawing.
ModeRecord AllLayers() {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  return m;
}

std::string NameText(const std::string& name) { return name.substr(0, std::min<size_t>(name.size(), 255)); }

// The symbol named by an arrow polyline of style 5, when it has one.
bool ArrowSymbolName(const EntRecord& e, std::string& name) {
  AtrRecord a;
  if (!ent_getarrow(e, a)) return false;
  int32_t style;
  std::memcpy(&style, reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, dispPnt), sizeof style);
  if (style != 5) return false;
  name = AtrString(a);
  return true;
}

bool LayerHasAtr(TKVAddrSpace* space, lgl_addr layer, const char* atrName) {
  LyrRecord lyr;
  AtrRecord a;
  return ReadLayerRecord(space, layer, lyr) && atr_findin(space, lyr.atrfirst, atrName, a);
}

bool SymHasLayerWith(const EntRecord& instance, const char* atrName) {
  if (instance.kind != kEntSymbol) return false;
  TKVAddrSpace* space = AddrSpaceFromId(instance.space);
  SymRec def;
  if (!sym_getin(space, def, instance.sym.symaddr, false)) return false;
  bool found = false;
  WalkEntities(ActiveAddrSpace(), def.entfirst, [&](const EntRecord& e) {
    found = LayerHasAtr(space, e.layer, atrName);
    return !found;
  });
  return found;
}

}  // namespace

// ---- creating and deleting ---------------------------------------------------------------------

bool sym_append(TKVAddrSpace* space, lgl_addr& addr) {
  if (!space) return false;
  SymAnchor anchor = SymAnchorOf(space);
  const bool empty = isnil(anchor.first);
  SymRec last;
  // The last definition is read before anything is allocated, so a damaged
  // anchor leaves no orphaned blocks behind.
  if (!empty) sym_mustgetin(space, last, anchor.last);
  lgl_addr a = NilAddr();
  if (!blk_alloc(space, a, kSymBlocks, true)) return false;
  if (empty) {
    anchor.first = a;
  } else {
    last.next = a;
    sym_update(last);
  }
  SymRec r;
  sym_init(r);
  r.addr = a;
  r.space = AddrSpaceIdOf(space);
  r.prev = empty ? NilAddr() : anchor.last;
  sym_update(r);
  anchor.last = a;
  anchor.count += 1;
  SetSymAnchor(space, anchor);
  addr = a;
  return true;
}

bool sym_appendCur(lgl_addr& addr) { return sym_append(ActiveAddrSpace(), addr); }

void sym_delete(SymRec& r) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  SymAnchor anchor = SymAnchorOf(space);
  uint8_t b[kBlockSize];
  // Check the neighbours and anchors before changing anything.
  if (isnil(r.prev) ? !eq_lgl_addr(anchor.first, r.addr) : !StoredBlockRead(space, r.prev, b))
    raise_dberr(kDbErrSymDeletePrev);
  if (isnil(r.next) ? !eq_lgl_addr(anchor.last, r.addr) : !StoredBlockRead(space, r.next, b))
    raise_dberr(kDbErrSymDeleteNext);

  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t step = 0;
  UndoBeginNested(undo, step);
  // One record brings the whole definition back; the pieces below are not
  // recorded one by one, or an undo would restore them twice.
  RecordSymDelete(r);
  int32_t quiet = 0;
  UndoSuspend(undo, quiet);

  // Attributes first: each unlink moves the record's first anchor on.
  ChainWalkGuard atrs;
  AtrRecord a;
  while (!isnil(r.atrfirst) && atrs.Visit(r.atrfirst) && ReadAttribRecord(a, space, r.atrfirst))
    atr_unlinksym(a, r);

  anchor.count -= 1;
  if (isnil(r.prev))
    anchor.first = isnil(r.next) ? NilAddr() : r.next;
  else
    PutB1(space, r.prev, kSymB1Next, &r.next, sizeof r.next);
  if (isnil(r.next))
    anchor.last = isnil(r.prev) ? NilAddr() : r.prev;
  else
    PutB1(space, r.next, kSymB1Prev, &r.prev, sizeof r.prev);
  SetSymAnchor(space, anchor);

  if (!isnil(r.nameblob)) {
    lgl_addr blob = r.nameblob;
    blk_freenil(space, blob);
    r.nameblob = blob;
  }
  blk_free(space, r.addr);

  Display().ShowBusyCursor(true);
  WalkEntities(space, r.entfirst, [&](EntRecord& e) {
    // Entities of a definition belong to no selection set.
    e.ssbits = 0;
    ent_freedata(e);
    return true;
  });
  Display().ShowBusyCursor(false);
  UndoResume(undo, quiet);
  UndoEndNested(undo, step);
}

// ---- attributes of symbols --------------------------------------------------------------------------

bool atr_link2sym(AtrRecord& a, SymRec& sym) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  lgl_addr first = sym.atrfirst, last = sym.atrlast;
  const bool ok = atr_linkto(a, space, first, last);
  sym.atrfirst = first;
  sym.atrlast = last;
  if (ok) UndoHooks().AtrAdded(a, kAtrOwnerSymbol, sym.addr);
  return ok;
}

bool atr_add2sym(AtrRecord& a, SymRec& sym) {
  if (!atr_link2sym(a, sym)) return false;
  sym_update(sym);
  return true;
}

void atr_unlinksym(AtrRecord& a, SymRec& sym) {
  UndoHooks().AtrDeleted(a, kAtrOwnerSymbol, sym.addr);
  lgl_addr first = sym.atrfirst, last = sym.atrlast;
  atr_unlink(a, first, last);
  sym.atrfirst = first;
  sym.atrlast = last;
}

void atr_delsym(AtrRecord& a, SymRec& sym) { atr_unlinksym(a, sym); }

bool sym_copyatrs(const SymRec& source, SymRec& target, bool replace) {
  lgl_addr first = target.atrfirst, last = target.atrlast;
  const bool ok = atr_copychain(source.atrfirst, first, last, false, replace, kAtrOwnerSymbol, target.addr,
                                AddrSpaceFromId(target.space), AddrSpaceFromId(source.space));
  target.atrfirst = first;
  target.atrlast = last;
  return ok;
}

bool SymDedupAttrs(SymRec& r) {
  TKVAddrSpace* space = AddrSpaceFromId(r.space);
  std::set<std::string> keys;
  bool changed = false;
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr at = r.atrfirst; !isnil(at) && guard.Visit(at) && ReadAttribRecord(a, space, at);) {
    const lgl_addr next = a.next;
    std::string key = AnsiLowerCase(AtrName(a)).substr(0, 13);
    if (!keys.insert(key).second) {
      atr_unlinksym(a, r);
      changed = true;
    }
    at = next;
  }
  return changed;
}

// ---- references and counts ---------------------------------------------------------------------------

void sym_setrefmark(lgl_addr start, TKVAddrSpace* space, bool value, bool follow) {
  const int32_t v = value ? 1 : 0;
  if (!follow) {
    PutB1(space, start, kSymB1Referenced, &v, sizeof v);
    return;
  }
  WalkSymbolChain(space, start, [&](lgl_addr a) { return PutB1(space, a, kSymB1Referenced, &v, sizeof v); });
}

void sym_markref1(const SymRec& r) { sym_setrefmark(r.addr, AddrSpaceFromId(r.space), true, false); }

void sym_clearRef() {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (space) sym_setrefmark(SymAnchorOf(space).first, space, false, true);
}

void sym_markContents(const SymRec& r, const SymCallback& callback) {
  TKVAddrSpace* space = AddrSpaceFromId(r.space);
  const uint64_t key = Key(r.space, r.addr);
  if (!gDescending.insert(key).second) return;
  try {
    WalkEntities(space, r.entfirst, [&](const EntRecord& e) {
      sym_markUsed(e, callback);
      return true;
    });
  } catch (...) {
    gDescending.erase(key);
    throw;
  }
  gDescending.erase(key);
}

void sym_markUsed(const EntRecord& e, const SymCallback& callback) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (e.kind == kEntSymbol) {
    SymRec def;
    if (!sym_getin(space, def, e.sym.symaddr, false)) return;
    callback(def);
    if (def.referenced) return;
    sym_markContents(def, callback);
    return;
  }
  std::string name;
  if (e.kind == kEntPolyline && ArrowSymbolName(e, name)) {
    SymRec def;
    if (!FindSymbolByName(space, name, def)) return;
    callback(def);
    sym_markContents(def, callback);
  }
  // Doors and windows report their symbols through their objects, which
  // this store does not hold.
}

void sym_ref(ModeRecord& mode) {
  WalkMode(mode, [](const EntRecord& e) {
    sym_markUsed(e, sym_markref1);
    return true;
  });
}

void sym_count(ModeRecord& mode) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  const int32_t zero = 0;
  WalkSymbolChain(space, SymAnchorOf(space).first,
            [&](lgl_addr a) { return PutB1(space, a, kSymB1InstCount, &zero, sizeof zero); });
  mode_enttype(mode, kEntSymbol);
  WalkMode(mode, [&](const EntRecord& e) {
    if (e.kind != kEntSymbol) return true;
    // An instance whose definition address is broken ends the count.
    uint8_t* p = addrSpcPtr(space, e.sym.symaddr, true);
    Put<int32_t>(p, kSymB1InstCount, Get<int32_t>(p, kSymB1InstCount) + 1);
    return true;
  });
}

void PurgeNamedSymbols(std::vector<std::string> names) {
  sym_clearRef();
  ModeRecord all = AllLayers();
  sym_ref(all);
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const std::string& n : names) {
    SymRec r;
    if (FindSymbolByName(space, NameText(n), r) && !r.referenced) sym_delete(r);
  }
}

void DeleteTempSymbols(int32_t walk) {
  // The notice is for while the deletion runs: afterwards the Message Line
  // asks again what the waiting command asked before it.
  std::string asked;
  getmsgline(asked);
  wrtmsgi(kMsgDeletingTempSymbols, true);
  TKVAddrSpace* active = ActiveAddrSpace();
  std::vector<std::string> names;
  std::vector<EntRecord> temps;
  WalkLayers(walk, [&](const EntRecord& e) {
    if (e.kind == kEntSymbol && e.optbytes[kTempMarkOpt] == 1 && !EntUnused(active, e.addr)) temps.push_back(e);
    return true;
  });
  for (const EntRecord& found : temps) {
    TKVAddrSpace* space = AddrSpaceFromId(found.space);
    // Read afresh: deleting the one before may have relinked it.
    EntRecord e;
    if (!ent_getin(e, space, found.addr, false)) continue;
    LyrRecord lyr;
    if (!ReadLayerRecord(space, e.layer, lyr)) continue;
    const int32_t lock = lyr.lock;
    lyr.lock = -1;
    WriteLayerRecord(lyr, false);
    names.push_back(e.sym.symname.str());
    ent_del(e);
    if (ReadLayerRecord(space, e.layer, lyr)) {
      lyr.lock = lock;
      WriteLayerRecord(lyr, false);
    }
  }
  sym_clearRef();
  ModeRecord all = AllLayers();
  sym_ref(all);
  std::vector<std::string> done;
  for (const std::string& n : names) {
    if (std::any_of(done.begin(), done.end(), [&](const std::string& d) { return AsciiTextSame(d, n); }))
      continue;
    done.push_back(n);
    SymRec r;
    if (FindSymbolByName(active, n, r) && !r.referenced) sym_delete(r);
  }
  wrtmsg(asked, true);
}

void sym_relinkinst(EntRecord& e) {
  if (e.kind != kEntSymbol) return;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr def;
  sym_findadr(space, e.sym.symname.str(), def);
  e.sym.symaddr = def;
  if (isnil(def)) {
    ent_freedata(e);
  } else {
    ent_updates(e);
  }
}

void sym_relinknested() {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  std::vector<SymRec> marked;
  SymRec s;
  WalkSymbolChain(space, SymAnchorOf(space).first, [&](lgl_addr a) {
    if (!sym_getin(space, s, a, false)) return false;
    if (s.referenced) marked.push_back(s);
    return true;
  });
  for (SymRec& r : marked) {
    // An instance removed at either end of the definition moves that end
    // to its neighbour, so the definition never names released blocks.
    bool ends = false;
    WalkEntities(AddrSpaceFromId(r.space), r.entfirst, [&](EntRecord& e) {
      if (e.kind != kEntSymbol) return true;
      const lgl_addr prev = e.prev, next = e.next, at = e.addr;
      sym_relinkinst(e);
      if (isnil(e.sym.symaddr)) {
        if (eq_lgl_addr(r.entfirst, at)) r.entfirst = next, ends = true;
        if (eq_lgl_addr(r.entlast, at)) r.entlast = prev, ends = true;
      }
      return true;
    });
    if (ends) {
      SymRec cur;
      if (sym_getin(AddrSpaceFromId(r.space), cur, r.addr, false)) {
        cur.entfirst = lgl_addr{r.entfirst};
        cur.entlast = lgl_addr{r.entlast};
        sym_update(cur);
      }
    }
  }
  clrerr();
}

// ---- layers of symbols ------------------------------------------------------------------------------

bool entWithinSym_has2DTag(EntRecord e) { return LayerHasAtr(AddrSpaceFromId(e.space), e.layer, kLyrAtrShow2DOnly); }
bool entWithinSym_has3DTag(EntRecord e) { return LayerHasAtr(AddrSpaceFromId(e.space), e.layer, kLyrAtrShow3DOnly); }

bool SymHas2DOnlyLayer(const EntRecord& instance) { return SymHasLayerWith(instance, kLyrAtrShow2DOnly); }
bool SymHas3DOnlyLayer(const EntRecord& instance) { return SymHasLayerWith(instance, kLyrAtrShow3DOnly); }
bool SymHasMinScaleLayer(const EntRecord& instance) { return SymHasLayerWith(instance, kLyrAtrMinScale); }
bool SymHasMaxScaleLayer(const EntRecord& instance) { return SymHasLayerWith(instance, kLyrAtrMaxScale); }

std::string DefaultLayerName() {
  const std::string name = TrimBlanks(msg_get(kMsgDefaultLayerName));
  return name.empty() ? std::string("0") : name;
}

bool FindLayerByFullName(TKVAddrSpace* space, lgl_addr start, std::string_view name, LyrRecord& out) {
  ChainWalkGuard guard;
  LyrRecord r;
  for (lgl_addr a = start; !isnil(a) && guard.Visit(a);) {
    if (!ReadLayerRecord(space, a, r)) return false;
    if (AsciiTextSame(GetFullLayerName(r), name)) {
      out = r;
      return true;
    }
    a = lgl_addr{r.next};
  }
  return false;
}

bool lyr_appendcopy(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last, LyrRecord& out, const LyrRecord& source) {
  if (!lyr_addcopy(out, space, source, true, true)) return false;
  lyr_append(out, space, first, last);
  return true;
}

bool MatchEntLayer(TKVAddrSpace* target, const EntRecord& e, LyrRecord& out, bool ensureDrawingLayer) {
  TKVAddrSpace* active = ActiveAddrSpace();
  if (!target || !active) return false;
  LyrRecord w;
  LyrRecord temp;
  bool madeTemp = false;
  if (!ReadLayerRecord(AddrSpaceFromId(e.space), e.layer, w)) {
    if (!lyr_initin(temp) || isnil(temp.addr)) return false;
    madeTemp = true;
    SetFullLayerName(temp, true, DefaultLayerName(), false);
    if (!ReadLayerRecord(active, temp.addr, w)) return false;
  }
  const uint8_t wasOn = w.on;
  w.on = 1;
  const std::string name = GetFullLayerName(w);

  if (ensureDrawingLayer && target == active) {
    LyrRecord found;
    if (!FindLayerByFullName(active, active->firstLayer, name, found)) {
      lgl_addr first = active->firstLayer, last = active->lastLayer;
      if (lyr_appendcopy(active, first, last, found, w)) {
        active->firstLayer = first;
        active->lastLayer = last;
      }
    }
  }

  SymAnchor anchor = SymAnchorOf(target);
  bool ok = FindLayerByFullName(target, anchor.firstLayer, name, out);
  if (!ok) {
    ok = lyr_appendcopy(target, anchor.firstLayer, anchor.lastLayer, out, w);
    SetSymAnchor(target, anchor);
    if (ok) {
      lyr_copyatrs(out, w, false, true);
      ok = ReadLayerRecord(target, out.addr, out);
    }
  }

  if (madeTemp) {
    // The stand-in layer was never linked: release its attributes and blocks.
    lgl_addr first = temp.atrfirst, last = temp.atrlast;
    if (ReadLayerRecord(active, temp.addr, temp)) {
      first = lgl_addr{temp.atrfirst};
      last = lgl_addr{temp.atrlast};
      atr_delchain(active, first, last, temp.addr, kAtrOwnerLayer);
    }
    blk_free(active, temp.addr);
  }
  if (!ok) return false;

  out.on = SvSymbolLayerMode() != 0 ? wasOn : 1;
  out.lock = -1;
  out.color = w.color;
  out.entfirst = NilAddr();
  out.entlast = NilAddr();
  out.entcount = 0;
  WriteLayerRecord(out, false);
  return true;
}

void MatchDwgLayer(const EntRecord& e, LyrRecord& out) {
  TKVAddrSpace* active = ActiveAddrSpace();
  LyrRecord w;
  const auto current = [&] { ReadLayerRecord(active, SavevarCurrentLayer(), out); };
  if (!active || !ReadLayerRecord(AddrSpaceFromId(e.space), e.layer, w)) {
    current();
    return;
  }
  const std::string name = GetFullLayerName(w);
  if (name != "INVALID*") {
    if (FindLayerByFullName(active, active->firstLayer, name, out)) return;
    w.on = 1;
    lgl_addr first = active->firstLayer, last = active->lastLayer;
    if (lyr_appendcopy(active, first, last, out, w)) {
      active->firstLayer = first;
      active->lastLayer = last;
    } else {
      current();
    }
    return;
  }
  if (FindLayerByFullName(active, active->firstLayer, "0", out)) return;
  const int32_t count = numlayer();
  if (lyr_new(out) != 0) {
    current();
    return;
  }
  LyrRecord cur;
  if (ReadLayerRecord(active, SavevarCurrentLayer(), cur)) {
    // The colour and the settings fields that lie between the entity chain
    // and the lock word.
    out.color = cur.color;
    const size_t from = offsetof(LyrRecord, settingA), to = offsetof(LyrRecord, lock);
    std::memcpy(reinterpret_cast<uint8_t*>(&out) + from, reinterpret_cast<const uint8_t*>(&cur) + from, to - from);
    reinterpret_cast<uint8_t*>(&out)[to - 1] = 0;
  }
  out.on = 1;
  out.ordinal = count - 1;
  WriteLayerRecord(out, false);
  SetFullLayerNameAt(out.addr, true, "0", false);
  ReadLayerRecord(active, out.addr, out);
}

}  // namespace krvn
