#include "layers_symbols/symbol_create.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "core/drawing_state.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/extents.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "database/xref_index.h"
#include "database/stored_texts.h"
#include "database/symbol_copy.h"
#include "database/symbol_undo.h"

namespace krvn {

namespace {

constexpr double kHuge = 3.4e38;
constexpr double kPointTolerance = 1e-9;
// Nesting of symbols walked for view extents: a symbol that holds itself
// ends there.
constexpr int32_t kMaxViewNesting = 50;
// The entity mode byte (stored at 58 of the second block).
constexpr int kEntModeOpt = 4;

bool SameName(const std::string& a, const std::string& b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }

// Deletes every attribute of the symbol whose name is one of names.
void DeleteSymAtrs(SymRec& sym, std::initializer_list<const char*> names) {
  TKVAddrSpace* space = AddrSpaceFromId(sym.space);
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr at = sym.atrfirst; !isnil(at) && guard.Visit(at) && ReadAttribRecord(a, space, at);) {
    const lgl_addr next = a.next;
    const std::string n = AtrName(a);
    if (std::any_of(names.begin(), names.end(), [&](const char* x) { return SameName(n, x); })) atr_delsym(a, sym);
    at = next;
  }
}

bool AddPointAtr(SymRec& sym, const char* name, point p) {
  AtrRecord a;
  atr_init(a, kAtrPoint);
  SetAtrName(a, name);
  a.value.pntVal = p;
  if (!atr_link2sym(a, sym)) return false;
  sym_update(sym);
  return true;
}

void Widen(point& lo, point& hi, const point& a, const point& b) {
  lo = point{std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
  hi = point{std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
}

bool EntExtent(const EntRecord& e, point& lo, point& hi) {
  point a{kHuge, kHuge, kHuge}, b{-kHuge, -kHuge, -kHuge};
  ent_extentacc(e, a, b, true);
  if (!(a.x <= b.x) || !std::isfinite(a.x) || !std::isfinite(b.x)) return false;
  lo = a;
  hi = b;
  return true;
}

// Clears the definition at its address; with record, Undo gives back the
// definition as it was and Redo the emptied one.
bool ClearIn(TKVAddrSpace* space, const std::string& name, bool alsoAttributes, lgl_addr& addr, bool record) {
  SymRec r;
  if (!space || !FindSymbolByName(space, name, r)) return false;
  const bool active = space == ActiveAddrSpace();
  NestedStep step;
  if (record && active) RecordSymDelete(r);
  {
    QuietUndo quiet;
    ForEachChainEntity(space, r.entfirst, [&](EntRecord& e) {
      // Entities of a definition belong to no selection set.
      e.ssbits = 0;
      ent_freedata(e);
      return true;
    });
    r.entfirst = NilAddr();
    r.entlast = NilAddr();
    r.entcount = 0;
    if (alsoAttributes) {
      lgl_addr f = r.atrfirst, l = r.atrlast;
      atr_delchain(space, f, l, r.addr, kAtrOwnerSymbol);
      r.atrfirst = f;
      r.atrlast = l;
    }
    sym_update(r);
  }
  if (record && active) RecordSymAdd(r);
  addr = lgl_addr{r.addr};
  return true;
}

// A copy now in the definition: its extents into the context.
void Track(SymCopyContext& ctx, const EntRecord& copy) {
  if (!ctx.trackExtents) return;
  point lo, hi;
  if (!EntExtent(copy, lo, hi)) return;
  if (!ctx.extentsStarted) {
    ctx.extmin = lo;
    ctx.extmax = hi;
    ctx.extentsStarted = true;
  } else {
    Widen(ctx.extmin, ctx.extmax, lo, hi);
  }
}

// Copies one entity into the definition's chain on the symbol layer that
// matches its own; copy gets the stored copy.
bool CopyIntoSymbol(SymCopyContext& ctx, const EntRecord& e, EntRecord& copy) {
  TKVAddrSpace* target = AddrSpaceFromId(ctx.sym->space);
  LyrRecord layer;
  if (!MatchEntLayer(target, e, layer, false)) return false;
  // The copy joins the definition's chain; the symbol layer stays empty.
  layer.entfirst = ctx.first;
  layer.entlast = ctx.last;
  layer.entcount = ctx.count;
  const bool ok = ent_copyto(target, e, copy, false, false, true, layer);
  if (ok || !isnil(copy.addr)) {
    ctx.first = lgl_addr{layer.entfirst};
    ctx.last = lgl_addr{layer.entlast};
    ctx.count = layer.entcount;
  }
  return ok;
}

// The kind-15 copies keep their link numbers unless an earlier one has it;
// repeated numbers and 0 get fresh ones above the highest met.
void RenumberLinks(TKVAddrSpace* space, const std::vector<lgl_addr>& copies) {
  if (copies.size() < 2) return;
  int32_t highest = 0;
  EntRecord e;
  for (const lgl_addr& a : copies)
    if (ent_getin(e, space, a, false)) highest = std::max(highest, int32_t{e.atext.atpart});
  int32_t fresh = std::max(highest + 1, 1);
  std::set<int32_t> seen;
  for (const lgl_addr& a : copies) {
    if (!ent_getin(e, space, a, false)) continue;
    const int32_t n = e.atext.atpart;
    if (n != 0 && seen.insert(n).second) continue;
    e.atext.atpart = fresh++;
    ent_writebare(e);
  }
}

}  // namespace

bool symClear(TKVAddrSpace* space, const std::string& name, bool alsoAttributes, lgl_addr& addr) {
  return ClearIn(space, name, alsoAttributes, addr, true);
}

namespace {

// Nesting of references copied into one symbol: deeper is a loop the load
// guard did not see, or damaged data.
constexpr int32_t kMaxXrefCopyNesting = 32;
constexpr int32_t kXrefIndexSelf = -2;

bool XrefIntoSymbolAt(const EntRecord& xref, SymCopyContext& ctx, const mat4& M, bool allLayers, int32_t depth) {
  if (depth > kMaxXrefCopyNesting) return false;
  const int32_t index = xref.xref.xrefidx;
  TKVAddrSpace* drawing = index == kXrefIndexSelf ? AddrSpaceFromId(xref.space) : XrefIndexSpace(index);
  if (!drawing) return false;
  const mat4 im = xref.matrix;  // copied: the record is packed
  if (!mat_finite(im)) return false;
  mat4 X;
  matmmat(im, M, X);
  const bool moved = !mat_isident(X);
  const std::vector<std::string> shown = XrefShownLayerNames(xref);
  TKVAddrSpace* target = AddrSpaceFromId(ctx.sym->space);
  bool any = false;
  ChainWalkGuard layers;
  LyrRecord l;
  for (lgl_addr a = drawing->firstLayer; !isnil(a) && layers.Visit(a) && ReadLayerRecord(drawing, a, l);
       a = l.next) {
    std::string name = AnsiUpperCase(TrimBlanks(LyrFullName(l)));
    if (name.size() > static_cast<size_t>(kLayerNameContinuationWidth))
      name.resize(kLayerNameContinuationWidth);
    if (!allLayers && std::find(shown.begin(), shown.end(), name) == shown.end()) continue;
    ForEachChainEntity(drawing, l.entfirst, [&](EntRecord& child) {
      if (child.kind == kEntXRef) {
        // A self reference would copy the drawing into itself without end;
        // the instance itself is never part of its own content.
        if (child.xref.xrefidx != kXrefIndexSelf && xref.xref.xrefopt3 == 0)
          any = XrefIntoSymbolAt(child, ctx, X, allLayers, depth + 1) || any;
        return true;
      }
      EntRecord copy;
      if (!CopyIntoSymbol(ctx, child, copy)) return true;
      any = true;
      EntRecord c;
      if (moved && ent_getin(c, target, copy.addr, false)) {
        if (ent_transable(c.kind)) ent_tranmat(c, X, false, false, true, true, true, false);
        else ent_tranany(c, X, true, child.readable != 0, 0);
        ent_writebare(c);
      }
      if (ent_getin(c, target, copy.addr, false)) Track(ctx, c);
      return true;
    });
  }
  return any;
}

}  // namespace

bool xrefIntoSymbol(const EntRecord& xref, SymCopyContext& ctx, const mat4& M, bool /*adjustAnnotations*/,
                    bool allLayers) {
  return XrefIntoSymbolAt(xref, ctx, M, allLayers, 0);
}

bool objectIntoSymbol(const EntRecord& /*object*/, SymCopyContext& /*ctx*/, const mat4& /*M*/) { return false; }

bool symCreateFromMode(SymRec& out, ModeRecord& mode, point base, const SymCreateOptions& options,
                       const std::string& name) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || TrimBlanks(name).empty()) return false;
  NestedStep step;
  const point offset{-base.x, -base.y, -base.z};

  // Step 1: the definition, emptied or new. Its content is not recorded
  // piece by piece: the definition before and after are.
  SymRec sym;
  lgl_addr addr = NilAddr();
  if (FindSymbolByName(space, name, sym)) {
    RecordSymDelete(sym);
    ClearIn(space, name, options.clearAttributes, addr, false);
  } else {
    QuietUndo quiet;
    if (!sym_append(space, addr)) return false;
  }
  if (!sym_getin(space, sym, addr, false)) raise_dberr(38);
  SetSymName(sym, name);
  sym_update(sym);

  SymCopyContext ctx;
  ctx.sym = &sym;
  ctx.first = sym.entfirst;
  ctx.last = sym.entlast;
  ctx.count = 0;
  ctx.trackExtents = options.trackExtents;
  ctx.extmin = point{kHuge, kHuge, kHuge};
  ctx.extmax = point{-kHuge, -kHuge, -kHuge};
  ctx.adjustAnnotations = options.adjustAnnotations;
  ctx.allXrefLayers = options.allXrefLayers;
  ctx.keepObjects = options.keepObjects;

  const bool moveCopies = std::fabs(offset.x) > kPointTolerance || std::fabs(offset.y) > kPointTolerance ||
                          std::fabs(offset.z) > kPointTolerance;
  mat4 M;
  setident(M);
  const lgl_addr currentLayer = SavevarCurrentLayer();
  int32_t runs = 0, currentRun = 0;
  lgl_addr prevLayer = NilAddr();
  bool firstWalked = true;
  std::vector<lgl_addr> linkCopies;
  std::vector<EntRecord> toDelete;
  TKVUndoBuf* undo = GetCurrentUndoBuf();

  // Steps 4 and 5: every entity of the mode.
  EntRecord e;
  lgl_addr a = NilAddr();
  ent_first(a, mode);
  int32_t guard = 0;
  while (!isnil(a) && guard++ < (1 << 26)) {
    if (!ent_getin(e, space, a, false)) break;
    const EntRecord src = e;
    ent_next(a, src, mode);

    if (currentRun == 0) {
      if (firstWalked || !eq_lgl_addr(src.layer, prevLayer)) ++runs;
      if (eq_lgl_addr(src.layer, currentLayer)) currentRun = runs;
    }
    firstWalked = false;
    prevLayer = lgl_addr{src.layer};

    if (src.optbytes[kEntModeOpt] != 0) sym.modebyte = src.optbytes[kEntModeOpt];
    if (src.kind == kEntConstLine) continue;
    EntRecord source = src;
    if (options.deleteSources) ssDelAll(source);
    if (options.unhighlight && (source.ssbits & (1 << kSelSetHighlight)) != 0) {
      if (options.unhighlightRecorded && undo) undo->EntHighlighted(false, source, false, false, true);
      ssDel(kSelSetHighlight, source);
    }

    EntRecord copy;
    bool copied = false;
    {
      QuietUndo quiet;
      if (src.kind == kEntXRef && !options.keepXrefs) {
        // The content is placed relative to the base point as it is copied.
        mat4 toBase;
        settran(toBase, offset.x, offset.y, offset.z);
        xrefIntoSymbol(src, ctx, toBase, options.adjustAnnotations, options.allXrefLayers);
      } else if (src.kind >= kEntObject && src.kind <= kEntLastObject && !options.keepObjects &&
                 src.kind != kEntPlainText && src.kind != kEntRtfText && objectIntoSymbol(src, ctx, M)) {
        // Converted into plain entities on the derived layers.
      } else if (src.kind == kEntSymbol && SymbolNameMatch(src.sym.symname.str(), name)) {
        // An instance of the symbol being made would make it hold itself.
      } else {
        copied = CopyIntoSymbol(ctx, src, copy);
      }
      if (copied) {
        // Plot-stamp fields and annotation sizes follow the plot-scale
        // adjustment, which the copies do not take yet.
        if (src.grpend) ent_setgrpendin(space, copy.addr, true);
        if (moveCopies) {
          EntRecord c;
          if (ent_getin(c, space, copy.addr, false) && ent_movein(c, offset, true)) ent_writebare(c);
        }
        if (copy.kind == kEntAtrText) linkCopies.push_back(lgl_addr{copy.addr});
        EntRecord c;
        if (ent_getin(c, space, copy.addr, false)) Track(ctx, c);
      }
    }
    if (copied && options.deleteSources) toDelete.push_back(source);
  }

  // Step 6: the sources, recorded as usual.
  for (EntRecord& d : toDelete) {
    EntRecord fresh;
    if (ent_getin(fresh, space, d.addr, false)) ent_del(fresh);
  }

  {
    QuietUndo quiet;
    RenumberLinks(space, linkCopies);

    // Steps 8 and 9.
    SymRec fresh;
    if (sym_getin(space, fresh, addr, false)) {
      fresh.modebyte = sym.modebyte;
      sym = fresh;
    }
    sym.entfirst = ctx.first;
    sym.entlast = ctx.last;
    sym.entcount = ctx.count;
    if (ctx.trackExtents && ctx.extentsStarted) {
      sym.extmin = ctx.extmin;
      sym.extmax = ctx.extmax;
    }
    sym.flag = 0;
    SetSymName(sym, name);
    sym_update(sym);

    DeleteSymAtrs(sym, {kSymAtrCurrLayer});
    AtrRecord cl;
    atr_init(cl, kAtrPair);
    SetAtrName(cl, kSymAtrCurrLayer);
    cl.value.pair = AtrPair{currentRun == 0 ? 1 : currentRun, 0};
    if (atr_link2sym(cl, sym)) sym_update(sym);
  }
  RecordSymAdd(sym);
  out = sym;
  return true;
}

bool isSelfXrefSymbol(const EntRecord& instance) {
  if (instance.kind != kEntSymbol) return false;
  TKVAddrSpace* space = AddrSpaceFromId(instance.space);
  SymRec def;
  if (!space || !sym_getin(space, def, instance.sym.symaddr, false)) return false;
  const std::string marker = AnsiUpperCase(kSelfXrefMarker);
  bool found = false;
  ForEachChainEntity(space, def.entfirst, [&](EntRecord& e) {
    found = e.kind == kEntAtrText && AnsiUpperCase(ReadStoredStr(space, e.atext.atshared)) == marker;
    return !found;
  });
  return found;
}

void symDisplayExtents(SymRec& sym) {
  TKVAddrSpace* space = AddrSpaceFromId(sym.space);
  if (!space) return;
  DeleteSymAtrs(sym, {kSymAtrMinExt2D, kSymAtrMaxExt2D, kSymAtrMinExt3D, kSymAtrMaxExt3D});
  bool any2 = false, any3 = false;
  point lo2{kHuge, kHuge, kHuge}, hi2{-kHuge, -kHuge, -kHuge}, lo3 = lo2, hi3 = hi2;
  ForEachChainEntity(space, sym.entfirst, [&](EntRecord& e) {
    if (e.kind == kEntPoint) return true;
    const bool in2 = entWithinSym_has2DTag(e), in3 = entWithinSym_has3DTag(e);
    point lo, hi;
    if ((in2 || in3) && EntExtent(e, lo, hi)) {
      if (in2) {
        Widen(lo2, hi2, lo, hi);
        any2 = true;
      }
      if (in3) {
        Widen(lo3, hi3, lo, hi);
        any3 = true;
      }
    }
    return true;
  });
  if (any2 && AddPointAtr(sym, kSymAtrMinExt2D, lo2)) AddPointAtr(sym, kSymAtrMaxExt2D, hi2);
  if (any3 && AddPointAtr(sym, kSymAtrMinExt3D, lo3)) AddPointAtr(sym, kSymAtrMaxExt3D, hi3);
}

namespace {

bool ViewExtentsIn(const SymRec& sym, bool threeD, point& lower, double scale, point& upper, bool& any,
                   int32_t depth) {
  TKVAddrSpace* space = AddrSpaceFromId(sym.space);
  if (!space || depth > kMaxViewNesting) return false;
  const bool byTags = SavevarLayer2D3DTags();
  point lo{kHuge, kHuge, kHuge}, hi{-kHuge, -kHuge, -kHuge};
  bool found = false;
  ForEachChainEntity(space, sym.entfirst, [&](EntRecord& e) {
    if (e.kind == kEntPoint) return true;
    point a, b;
    if (e.kind == kEntSymbol) {
      SymRec inner;
      if (!sym_getin(space, inner, e.sym.symaddr, false)) return true;
      MatParts parts;
      mat4 M = e.matrix;
      mat_decompose(M, parts);
      const double s = (parts.scales.x + parts.scales.y) / 2;
      bool innerAny = false;
      if (ViewExtentsIn(inner, threeD, a, s, b, innerAny, depth + 1) && innerAny) {
        Widen(lo, hi, a, b);
        found = true;
      }
      return true;
    }
    const bool in2 = entWithinSym_has2DTag(e), in3 = entWithinSym_has3DTag(e);
    if (byTags && in2 != in3 && ((threeD && in2) || (!threeD && in3))) return true;
    if (EntExtent(e, a, b)) {
      Widen(lo, hi, a, b);
      found = true;
    }
    return true;
  });
  any = found;
  if (!found) return true;
  lower = point{lo.x * scale, lo.y * scale, lo.z * scale};
  upper = point{hi.x * scale, hi.y * scale, hi.z * scale};
  return true;
}

}  // namespace

bool symViewExtents(const SymRec& sym, bool threeD, point& lower, double scale, point& upper) {
  bool any = false;
  return ViewExtentsIn(sym, threeD, lower, scale, upper, any, 0) && any;
}

void symCopyAttributes(SymRec& target, const SymRec& source) {
  TKVAddrSpace* ts = AddrSpaceFromId(target.space);
  TKVAddrSpace* ss = AddrSpaceFromId(source.space);
  if (!ts || !ss) return;
  sym_copyatrs(source, target, true);
  sym_update(target);
  // The chains are walked side by side: the n-th entity of each stands for
  // the same piece of the symbol.
  std::set<uint64_t> done;
  ChainWalkGuard tg, sg;
  EntRecord te, se;
  lgl_addr ta = target.entfirst, sa = source.entfirst;
  while (!isnil(ta) && !isnil(sa) && tg.Visit(ta) && sg.Visit(sa) && ent_getin(te, ts, ta, false) &&
         ent_getin(se, ss, sa, false)) {
    ta = lgl_addr{te.next};
    sa = lgl_addr{se.next};
    if (!done.insert(lgl_addr_key(te.layer)).second) continue;
    LyrRecord tl, sl;
    if (!ReadLayerRecord(ts, te.layer, tl) || !ReadLayerRecord(ss, se.layer, sl)) continue;
    lgl_addr f = tl.atrfirst, l = tl.atrlast;
    atr_delchain(ts, f, l, tl.addr, kAtrOwnerLayer);
    tl.atrfirst = f;
    tl.atrlast = l;
    lyr_copyatrsfrom(tl, ss, sl.atrfirst, false, false);
    lyr_put(tl);
  }
}

bool sym_create(const std::string& name, ModeRecord& mode, point base) {
  SymCreateOptions options;
  options.trackExtents = true;
  SymRec out;
  return symCreateFromMode(out, mode, base, options, name);
}

}  // namespace krvn
