#include "database/symbol_copy.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/message_lines.h"
#include "database/attributes.h"
#include "database/byte_fields.h"
#include "database/entity_copy.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/undo_control.h"
#include "database/undo_scopes.h"

namespace krvn {

namespace {

constexpr const char* kNestedTag = "*KV_NESTED*";
// The entity mode byte (stored at 58 of the second block).
constexpr int kEntModeOpt = 4;

// Names of the definitions being copied by CopySymbolDef, outermost first:
// a nested instance naming one of them means the symbol holds itself.
std::vector<std::string> gCopying;

bool OnCopyPath(const std::string& name) {
  for (const std::string& n : gCopying)
    if (SymbolNameMatch(n, name)) return true;
  return false;
}

// Removes a definition of any space with its attributes and entities.
void RemoveDefinition(TKVAddrSpace* space, SymRec r) {
  if (space == ActiveAddrSpace()) {
    sym_delete(r);
    return;
  }
  SymAnchor anchor = SymAnchorOf(space);
  lgl_addr f = r.atrfirst, l = r.atrlast;
  atr_delchain(space, f, l, r.addr, kAtrOwnerSymbol);
  uint8_t* b;
  if (isnil(r.prev)) {
    anchor.first = lgl_addr{r.next};
  } else if ((b = addrSpcPtr(space, r.prev, true))) {
    Put(b, kSymB1Next, r.next);
  }
  if (isnil(r.next)) {
    anchor.last = lgl_addr{r.prev};
  } else if ((b = addrSpcPtr(space, r.next, true))) {
    Put(b, kSymB1Prev, r.prev);
  }
  if (isnil(anchor.first) || isnil(anchor.last)) {
    anchor.first = NilAddr();
    anchor.last = NilAddr();
  }
  anchor.count -= 1;
  SetSymAnchor(space, anchor);
  if (!isnil(r.nameblob)) blk_freenil(space, r.nameblob);
  blk_free(space, r.addr);
  ForEachChainEntity(space, r.entfirst, [](EntRecord& e) {
    e.ssbits = 0;
    ent_freedata(e);
    return true;
  });
}

}  // namespace

bool CopyIntoDefinition(TKVAddrSpace* target, const EntRecord& e, lgl_addr& first, lgl_addr& last, int32_t& count) {
  LyrRecord layer;
  if (!MatchEntLayer(target, e, layer, false)) return false;
  // The copy joins the definition's chain, not the symbol layer's, which
  // stays empty.
  layer.entfirst = first;
  layer.entlast = last;
  layer.entcount = count;
  EntRecord copy;
  if (!ent_copyto(target, e, copy, false, false, true, layer)) {
    // A copy the writer stored but whose owned records failed is part of
    // the chain all the same: keep the anchors honest.
    if (!isnil(copy.addr)) {
      first = lgl_addr{layer.entfirst};
      last = lgl_addr{layer.entlast};
      count = layer.entcount;
    }
    return false;
  }
  first = lgl_addr{layer.entfirst};
  last = lgl_addr{layer.entlast};
  count = layer.entcount;
  if (e.grpend) ent_setgrpendin(target, copy.addr, true);
  return true;
}

namespace {

bool CopySymbolDefInner(const SymRec& source, SymRec& out, TKVAddrSpace* target, bool clearAttributes, bool nested) {
  TKVAddrSpace* from = AddrSpaceFromId(source.space);
  if (!target || !from) return false;
  const std::string name = SymName(source);

  SymRec d;
  bool made = false;
  if (FindSymbolByName(target, name, d)) {
    // Refilled in place: its address and its instances stay.
    uint8_t mode = d.modebyte;
    ForEachChainEntity(target, d.entfirst, [&](EntRecord& e) {
      if (e.optbytes[kEntModeOpt] != 0) mode = e.optbytes[kEntModeOpt];
      e.ssbits = 0;
      ent_freedata(e);
      return true;
    });
    d.modebyte = mode;
    d.entfirst = NilAddr();
    d.entlast = NilAddr();
    d.entcount = 0;
    if (clearAttributes) {
      lgl_addr f = d.atrfirst, l = d.atrlast;
      atr_delchain(target, f, l, d.addr, kAtrOwnerSymbol);
      d.atrfirst = f;
      d.atrlast = l;
    }
    sym_update(d);
  } else {
    lgl_addr a;
    if (!sym_append(target, a)) return false;
    made = true;
    sym_mustgetin(target, d, a);
  }
  // Named at once, so that a nested instance of this very symbol resolves
  // to it and is not copied again.
  SetSymName(d, name);
  sym_update(d);
  d.entcount = 0;

  gCopying.push_back(name);
  bool ok = true;
  lgl_addr first = d.entfirst, last = d.entlast;
  int32_t count = 0;
  ForEachChainEntity(from, source.entfirst, [&](EntRecord& e) {
    if (e.optbytes[kEntModeOpt] != 0) d.modebyte = e.optbytes[kEntModeOpt];
    if (nested && e.kind == kEntSymbol) {
      SymRec inner, none;
      const std::string innerName = e.sym.symname.str();
      // A definition that reaches itself through its nested instances
      // cannot be copied nested-first: refused whole.
      if (OnCopyPath(innerName)) {
        wrterri(kMsgSymbolHoldsItself, true);
        ok = false;
        return false;
      }
      if (!FindSymbolByName(target, innerName, none) && FindSymbolByName(from, innerName, inner)) {
        SymRec copied;
        if (!CopySymbolDefInner(inner, copied, target, true, true)) {
          ok = false;
          return false;
        }
      }
    }
    ok = CopyIntoDefinition(target, e, first, last, count);
    return ok;
  });
  gCopying.pop_back();

  // Re-read: nested copies may have moved neighbours' links.
  SymRec fresh;
  if (sym_getin(target, fresh, d.addr, false)) {
    fresh.modebyte = d.modebyte;
    d = fresh;
  }
  d.entfirst = first;
  d.entlast = last;
  d.entcount = count;
  if (ok) ok = sym_copyatrs(source, d, !clearAttributes);
  SetSymName(d, name);
  d.extmin = point{source.extmin};
  d.extmax = point{source.extmax};
  d.symtype = source.symtype;
  sym_update(d);
  if (!ok && made) {
    // A half-made definition is worse than none: its instances would show
    // part of the symbol.
    RemoveDefinition(target, d);
    sym_init(out);
    return false;
  }
  out = d;
  return ok;
}

}  // namespace

bool CopySymbolDef(const SymRec& source, SymRec& out, TKVAddrSpace* target, bool clearAttributes, bool nested) {
  NestedStep step;
  // The entities of a definition are not on any of the drawing's layers:
  // recorded one by one, their undo would unlink them from a symbol layer
  // that never held them.
  QuietUndo quiet;
  return CopySymbolDefInner(source, out, target, clearAttributes, nested);
}

bool CopySymbolDefUnrecorded(const SymRec& source, SymRec& out, TKVAddrSpace* target, bool clearAttributes,
                             bool nested) {
  QuietUndo quiet;
  return CopySymbolDefInner(source, out, target, clearAttributes, nested);
}

bool RelinkNilInstances(TKVAddrSpace* space) {
  if (!space) return false;
  ForEachSymbolDef(space, SymAnchorOf(space).first, [&](const SymRec& def) {
    ForEachChainEntity(space, def.entfirst, [&](EntRecord& e) {
      if (e.kind == kEntSymbol && isnil(e.sym.symaddr)) ent_write(e, false, nullptr, false, 0, nullptr);
      return true;
    });
    return true;
  });
  return false;
}

bool ReloadNestedSymbols(lgl_addr first, TKVAddrSpace* source, bool& success) {
  success = true;
  NestedStep step;
  if (isnil(first) || !source) return false;
  TKVAddrSpace* active = ActiveAddrSpace();
  if (!active) return false;
  sym_clearRef();
  bool any = false;
  ForEachSymbolDef(source, first, [&](const SymRec& q) {
    SymRec existing;
    if (FindSymbolByName(active, SymName(q), existing)) return true;
    SymRec d;
    success = CopySymbolDef(q, d, active, true, false);
    if (!success) return false;
    any = true;
    sym_mustget(d, d.addr);
    sym_markref1(d);
    AtrRecord tag;
    if (!atr_findin(active, d.atrfirst, kNestedTag, tag)) {
      atr_init(tag, kAtrLongString);
      SetAtrName(tag, kNestedTag);
      QuietUndo quiet;
      if (atr_link2sym(tag, d)) sym_update(d);
    }
    RecordSymAdd(d);
    return true;
  });
  if (any) {
    // The instances of the copied symbols point at them.
    QuietUndo quiet;
    ForEachSymbolDef(active, SymAnchorOf(active).first, [&](const SymRec& def) {
      if (!def.referenced) return true;
      ForEachChainEntity(active, def.entfirst, [&](EntRecord& e) {
        if (e.kind == kEntSymbol && !isnil(e.sym.symaddr)) ent_write(e, false, nullptr, false, 0, nullptr);
        return true;
      });
      return true;
    });
  }
  return any;
}

bool CopyReferencedSymbols(lgl_addr first, TKVAddrSpace* source, TKVAddrSpace* target, bool /*scan*/,
                           bool replace) {
  bool ok = true;
  ForEachSymbolDef(source, first, [&](const SymRec& s) {
    if (!s.referenced) return true;
    SymRec existing, d;
    if (!replace && FindSymbolByName(target, SymName(s), existing)) return true;
    ok = CopySymbolDef(s, d, target, !replace, false);
    return ok;
  });
  RelinkNilInstances(target);
  return ok;
}

bool CopyReferencedFromDrawing(TKVAddrSpace* target, bool replace) {
  TKVAddrSpace* active = ActiveAddrSpace();
  if (!active) return false;
  return CopyReferencedSymbols(SymAnchorOf(active).first, active, target, false, replace);
}

bool CopyModeSymbols(ModeRecord& mode, TKVAddrSpace* target, bool replace) {
  sym_clearRef();
  sym_ref(mode);
  return CopyReferencedFromDrawing(target, replace);
}

namespace {

// Depth first: the symbols one entity uses that target lacks, innermost
// first. onPath holds the definitions being descended, so that one holding
// itself is not descended again.
void CopyNestedOfEntity(TKVAddrSpace* space, const EntRecord& e, TKVAddrSpace* target, TKVAddrSpace* source,
                        std::set<std::pair<AddrSpaceId, uint64_t>>& onPath) {
  SymRec def, have;
  TKVAddrSpace* defSpace = nullptr;
  if (e.kind == kEntSymbol) {
    defSpace = AddrSpaceFromId(e.space);
    if (FindSymbolByName(target, e.sym.symname.str(), have) || !sym_getin(defSpace, def, e.sym.symaddr, false))
      return;
  } else if (e.kind == kEntPolyline) {
    AtrRecord arrow;
    if (!atr_findin(space, e.atrfirst, "*KV-ARROW", arrow)) return;
    std::string text;
    atr_2str(arrow, text, 255);
    defSpace = source;
    if (text.empty() || FindSymbolByName(target, text, have) || !FindSymbolByName(source, text, def)) return;
  } else {
    return;
  }
  const auto key = std::make_pair(def.space, lgl_addr_key(def.addr));
  if (!onPath.insert(key).second) return;
  ForEachChainEntity(defSpace, def.entfirst, [&](EntRecord& inner) {
    CopyNestedOfEntity(defSpace, inner, target, source, onPath);
    return true;
  });
  onPath.erase(key);
  SymRec copied;
  if (!FindSymbolByName(target, SymName(def), have)) CopySymbolDef(def, copied, target, true, false);
}

}  // namespace

void CopyNestedForMode(ModeRecord& mode, TKVAddrSpace* target, TKVAddrSpace* source) {
  TKVAddrSpace* space = AddrSpaceFromId(mode.space);
  if (!space || !target) return;
  std::set<std::pair<AddrSpaceId, uint64_t>> onPath;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_getin(e, space, a, false);) {
    ent_next(a, e, mode);
    CopyNestedOfEntity(space, e, target, source, onPath);
  }
}

}  // namespace krvn
